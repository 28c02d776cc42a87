#!/usr/bin/env bash
# Address server benchmark: a private universe (scripts/universe.sh), nuvsvcd
# on it with POOL_THREADS, PERS_THREADS and PEER_SLOTS set to the core
# count (every client connection comes from this one host), then
# server_bench at each client thread count, first over burst connections
# (blocks of 512), then with single record-form requests. Prints the
# machine, the configuration, the universe and one line per run.
#
#   bench/server_bench.sh [SCALE] [THREADS...]
#   bench/server_bench.sh --list FILE [SCALE] [THREADS...]
#
# With --list, FILE (a perturb list or "NAME<TAB>LINE1::LINE2" lines) is
# the list and each run codes every record of it once, in list order: per
# thread count, nuvsvcd is started afresh (its lookup cache empty), then a
# cold and a warm burst run, and a cold and a warm single run over its first
# NUV_BENCH_SINGLE_RECORDS records (after a restart too); each line is
# preceded by "pass=cold" or "pass=warm", and the peak resident memory of
# that nuvsvcd (VmHWM) and the load average follow the pair.
#
# SCALE: bundled (the test universe, its match cases as the list) or a
# generated scale, small|state|national (the default: state; its truth list
# is the list). THREADS: the client thread counts (default 1 2 4 8).
# NUV_BUILD_DIR: the build folder (default build-bench, a Release build
# with NUV_BUILD_BENCH=ON). NUV_BENCH_LIST: a list of one's own
# ("NAME<TAB>LINE1::LINE2"). NUV_BENCH_RECORDS: records per burst run
# (default: the list, repeated up to 20,480 or cut at 100,000).
# NUV_BENCH_SINGLE_RECORDS: records of the
# single-request runs (default 5,000).
set -euo pipefail

list_file=
if [[ "${1:-}" == --list ]]; then
  list_file=${2:?usage: server_bench.sh --list FILE [SCALE] [THREADS...]}
  [[ "$list_file" == /* ]] || list_file="$PWD/$list_file"
  shift 2
fi
scale=${1:-state}
shift || true
threads=("$@")
((${#threads[@]})) || threads=(1 2 4 8)
checkout=$(cd "$(dirname "$0")/.." && pwd)
build=${NUV_BUILD_DIR:-build-bench}
[[ "$build" == /* ]] || build="$checkout/$build"
bench="$build/bench/server_bench"
nuvsvcd="$build/deliverables/nuvsvcd"
for program in "$bench" "$nuvsvcd"; do
  [[ -x "$program" ]] || { echo "server_bench: no $program (build $build with NUV_BUILD_BENCH=ON)" >&2; exit 1; }
done
work="$build/bench-server/$scale"
cores=$(nproc)
mkdir -p "$build/bench-server"

# shellcheck source=../scripts/universe_server.sh
. "$checkout/scripts/universe_server.sh"
list=$build/bench-server/$scale-list.tsv
NUV_UNIVERSE_SCALE=$scale start_universe_server "POOL_THREADS=$cores"$'\n'"PERS_THREADS=$cores"$'\n'"PEER_SLOTS=$cores"$'\n'
if [[ "$scale" == bundled ]]; then
  # The match cases: NAME, ADDRESS (lines joined by "::").
  grep -v '^#' "$checkout/testdata/universe/match_cases.tsv" | tail -n +2 | cut -f1,2 >"$list"
else
  # The truth list, at most 100,000 lines spread over the whole truth: the
  # firm as the name, the delivery line in the form of its record type,
  # then the last line.
  truth=$work/universe/truth.tsv
  [[ -f "$truth" ]] || truth=$work/universe/truth.tsv.gz
  total=$(zcat -f "$truth" | wc -l)
  zcat -f "$truth" | awk -F'\t' -v step=$(((total + 99999) / 100000)) 'NR > 1 && NR % step == 0 {
      if ($3 == "P") line = $7 " " $5
      else if ($3 == "R") line = $7 " BOX " $5
      else if ($3 == "G") line = $7
      else { line = $5; for (i = 6; i <= 11; i++) if ($i != "") line = line " " $i }
      last = $13 " " $14 " " $15
      if ($12 != "") print $4 "\tURB " $12 "::" line "::" last; else print $4 "\t" line "::" last
    }' >"$list"
fi
[[ -n "${NUV_BENCH_LIST:-}" ]] && list=$NUV_BENCH_LIST
[[ -n "$list_file" ]] && list=$list_file
lines=$(wc -l <"$list")
# Short lists repeat up to 40 blocks; long ones are cut at 100,000.
records=${NUV_BENCH_RECORDS:-$((lines < 20480 ? 20480 : (lines < 100000 ? lines : 100000)))}
single_records=${NUV_BENCH_SINGLE_RECORDS:-5000}

echo "== machine"
echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $cores cores"
echo "memory: $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
echo "build: $build ($(grep -m1 CMAKE_BUILD_TYPE "$build/CMakeCache.txt" | cut -d= -f2))"
echo "== configuration"
# The last value of a key is the one that holds.
for key in POOL_THREADS PERS_THREADS PEER_SLOTS Z4_DPV_CACHE SVC_ENABLE; do grep "^$key=" "$config" | tail -1; done
echo "== universe"
echo "scale=$scale list=$list lines=$lines"
[[ -f "$work/universe/summary.txt" ]] && head -1 "$work/universe/summary.txt"
echo "== runs"
if [[ -n "$list_file" ]]; then
  # A perturb list has a header line.
  [[ "$(head -c 3 "$list")" == "id"$'\t' ]] && lines=$((lines - 1))
  for mode in burst single; do
    count=$lines
    [[ "$mode" == single ]] && count=$((single_records < lines ? single_records : lines))
    for n in "${threads[@]}"; do
      restart_nuvsvcd
      for pass in cold warm; do
        echo "pass=$pass $("$bench" "127.0.0.1:$port" "$list" "$mode" "$n" "$count")"
      done
      # Each restart starts a new process: its peak is that of these runs.
      echo "nuvsvcd mode=$mode threads=$n $(grep VmHWM "/proc/$server_pid/status" | tr -s ' \t' ' ')" \
        "load:$(cut -d' ' -f1-3 /proc/loadavg)"
    done
  done
  exit 0
fi
for n in "${threads[@]}"; do "$bench" "127.0.0.1:$port" "$list" burst "$n" "$records"; done
for n in "${threads[@]}"; do "$bench" "127.0.0.1:$port" "$list" single "$n" "$single_records"; done
