#!/usr/bin/env bash
# Benchmark of a generated universe's build: starts a private MariaDB
# server (scripts/testdb.sh) with MyISAM buffers sized for bulk loads under
# the build folder, runs refgen --scale SCALE --seed SEED into it, checks
# 100,000 truth lines through the system's readers (refgen --check), and
# prints the machine, the seconds of each phase and table, the total, the
# peak resident memory and the bytes of each output.
#
#   bench/universe_build.sh small|state|national [SEED]
#
# NUV_BUILD_DIR: the build folder whose refgen runs (default build/ of this
# checkout; build it with CMAKE_BUILD_TYPE=Release for figures worth
# quoting). NUV_BENCH_STATES: the states of the state scale (default
# NY,PR). NUV_PLACES: the public files (default ../shared/data beside the
# checkout). The outputs stay in BUILD/bench-universe/SCALE-SEED; the
# server is stopped at the end.
set -euo pipefail

scale=${1:?usage: universe_build.sh small|state|national [SEED]}
seed=${2:-1}
checkout=$(cd "$(dirname "$0")/.." && pwd)
build=${NUV_BUILD_DIR:-build}
[[ "$build" == /* ]] || build="$checkout/$build"
places=${NUV_PLACES:-$checkout/../shared/data}
refgen="$build/tools/refgen/refgen"
work="$build/bench-universe"
out="$work/$scale-$seed"
[[ -x "$refgen" ]] || { echo "universe_build: no $refgen" >&2; exit 1; }

# MyISAM buffers for bulk loads: the key buffer and the sort buffer that
# rebuilds the disabled keys after each load.
export NUV_TESTDB_SERVER_ARGS="--key-buffer-size=1G --myisam-sort-buffer-size=1G --bulk-insert-buffer-size=256M \
--read-buffer-size=4M --read-rnd-buffer-size=8M --max-allowed-packet=256M"
"$checkout/scripts/testdb.sh" start "$work/db" >/dev/null
trap '"$checkout/scripts/testdb.sh" stop "$work/db"' EXIT
# shellcheck disable=SC1091
. "$work/db/client.env"

args=(--scale "$scale" --seed "$seed" --places "$places" --out "$out" --jobs "$(nproc)"
      --database nuv_bench --host "$NUV_TEST_DB_HOST" --port "$NUV_TEST_DB_PORT" --user "$NUV_TEST_DB_USER"
      --check 100000)
[[ "$scale" == state ]] && args+=(--states "${NUV_BENCH_STATES:-NY,PR}")
rm -rf "$out"
NUV_REFGEN_PASSWORD="$NUV_TEST_DB_PASSWORD" /usr/bin/time -v -o "$work/time.txt" "$refgen" "${args[@]}"

echo "== machine"
echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores"
echo "memory: $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
echo "build: $build ($(grep -m1 CMAKE_BUILD_TYPE "$build/CMakeCache.txt" | cut -d= -f2))"
echo "== refgen ${args[*]}"
head -1 "$out/summary.txt"
echo "== seconds per phase"
grep -v '^load_table ' "$out/timings.txt"
echo "== seconds per table (the 15 slowest; all in $out/timings.txt)"
grep '^load_table ' "$out/timings.txt" | sort -k4 -g -r | awk 'NR <= 15'
echo "== peak RSS"
grep -E 'Maximum resident set size|Elapsed \(wall clock\)' "$work/time.txt"
echo "== bytes of each output"
(cd "$out" && find . -maxdepth 1 -mindepth 1 -exec du -sb --apparent-size {} + | sort -k2)
echo "== bytes on disk (the DPV and RDI tables are sparse)"
du -sh "$out"
