#!/usr/bin/env bash
# Product database benchmark: a private MariaDB server (scripts/testdb.sh)
# in the build tree with MyISAM buffers sized for bulk loads, a project
# database on it, then orvx_bench (load and fetch of a generated coded
# list). Prints the machine and the benchmark's lines.
#
#   bench/orvx_bench.sh [benchmark options]
#
# NUV_BUILD_DIR: the build folder (default build-orvx-rel, a Release build
# with NUV_BUILD_BENCH=ON). NUV_ORVX_BENCH_RECORDS: records of the list
# (default 1,000,000).
set -euo pipefail

checkout=$(cd "$(dirname "$0")/.." && pwd)
build=${NUV_BUILD_DIR:-build-orvx-rel}
[[ "$build" == /* ]] || build="$checkout/$build"
bench="$build/bench/orvx_bench"
[[ -x "$bench" ]] || { echo "orvx_bench: no $bench (build $build with NUV_BUILD_BENCH=ON)" >&2; exit 1; }
server="$build/bench-orvx/server"
export NUV_TESTDB_SERVER_ARGS="--key-buffer-size=256M --bulk-insert-buffer-size=256M --myisam-sort-buffer-size=256M"
"$checkout/scripts/testdb.sh" start "$server" >/dev/null
trap '"$checkout/scripts/testdb.sh" stop "$server" >/dev/null' EXIT
set -a
# shellcheck disable=SC1091
. "$server/client.env"
set +a
MYSQL_PWD=$NUV_TEST_DB_PASSWORD mariadb --no-defaults -h "$NUV_TEST_DB_HOST" -P "$NUV_TEST_DB_PORT" \
  -u "$NUV_TEST_DB_USER" -e "CREATE DATABASE IF NOT EXISTS prj; CREATE TABLE IF NOT EXISTS prj.prj (prj int NOT NULL, name varchar(64) NOT NULL) DEFAULT CHARSET=latin1"
echo "machine: $(uname -srm), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "server: $(mariadbd --version)"
NUV_ROOT="$build/bench-orvx/root" "$bench" "$@"
