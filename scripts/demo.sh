#!/usr/bin/env bash
# Sets up the project and runs it on the bundled sample data: reads the
# sample configuration the way the address server does and prints every
# setting with the log entries the read wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
build/tools/nuvdiag/nuvdiag config samples/config.svc 1
