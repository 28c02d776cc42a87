#!/usr/bin/env bash
# The client exports of libnuvcass.so, liborvalis.so and libztapix.so
# called from Python through ctypes against nuvsvcd on a private universe
# with 4 persistent slots. In a sanitized build the sanitizer runtimes are
# preloaded into Python, so the libraries run under them as in the C++ tests.
# Usage: client_api_ctypes_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$2
checkout=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=../scripts/universe_server.sh
. "$checkout/scripts/universe_server.sh"
start_universe_server "PERS_THREADS=4"$'\n'

preload=
needed=$(ldd "$build/deliverables/libnuvcass.so")
for runtime in libasan.so libubsan.so; do
  if [[ "$needed" == *"$runtime"* ]]; then
    preload="$preload $(${CXX:-g++} -print-file-name=$runtime)"
  fi
done
# Python's own allocations live to its end: leak reports are off.
LD_PRELOAD="${preload# }" ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 \
  python3 "$checkout/tests/client_api_ctypes_test.py" "$build" "$port"
