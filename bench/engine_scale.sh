#!/usr/bin/env bash
# The engine's cost per address as the reference data grow: for each
# universe given (started by scripts/universe.sh, of any scale), one list of
# perturb's default mix drawn from its truth, then match_bench --list on it
# with the lookup cache off (every lookup a statement: the statements and
# rows read per address) and with the universe's own configuration (the
# cache on: cold and warm passes per thread count). Each measurement runs
# over all universes in the order given before the next one starts, so
# that a before and an after universe of the same scale alternate and
# share the machine's load. Prints the machine, each universe, the load
# average and match_bench's lines.
#
#   bench/engine_scale.sh DIR...
#
# NUV_BUILD_DIR: the build folder (default build-bench, a Release build
# with NUV_BUILD_BENCH=ON; it needs perturb and match_bench).
# NUV_SCALE_RECORDS: records of each list (default 5,000); NUV_SCALE_SEED:
# its seed (default 1; the same scale and seed give the same list).
# NUV_SCALE_TRUTH_MAX: the most truth points perturb draws from (default
# 1,000,000; a larger truth is thinned evenly first).
# NUV_SCALE_THREADS: match_bench's thread counts with the cache on
# (default 1,8); the cache-off run is on one thread. NUV_PLACES: the
# public place files (default ../shared/data beside the checkout).
#
# The rows read are the server's Handler_read counters, which count every
# client of the server: "other clients" is printed before each run, and
# should be 0 (a universe of one's own).
set -euo pipefail

(($#)) || { echo "usage: engine_scale.sh DIR..." >&2; exit 2; }
checkout=$(cd "$(dirname "$0")/.." && pwd)
build=${NUV_BUILD_DIR:-build-bench}
[[ "$build" == /* ]] || build="$checkout/$build"
for program in tools/perturb/perturb bench/match_bench; do
  [[ -x "$build/$program" ]] || { echo "engine_scale: no $build/$program (build it in $build)" >&2; exit 1; }
done
records=${NUV_SCALE_RECORDS:-5000}
seed=${NUV_SCALE_SEED:-1}
threads=${NUV_SCALE_THREADS:-1,8}
truth_max=${NUV_SCALE_TRUTH_MAX:-1000000}
out=$build/bench-scale
mkdir -p "$out"

# A universe's settings, in a subshell's environment.
universe_env() {
  set -a
  # shellcheck disable=SC1091
  . "$1/universe.env"
  set +a
}

# The other clients connected to the universe's server now.
other_clients() {
  (
    universe_env "$1"
    mariadb --no-defaults -h "${NUV_UNIVERSE_HOST%:*}" -P "${NUV_UNIVERSE_HOST##*:}" -u "$NUV_AMS_USER" \
      -p"$NUV_AMS_PASSWORD" -N -e "SHOW GLOBAL STATUS LIKE 'Threads_connected'" | awk '{print $2 - 1}'
  )
}

# An install root of the benchmark's own (match_bench writes its log
# there, never into the universe): the universe's files linked in, its
# configuration copied, with the further LINES.
linked_root() {
  local dir=$1 root=$2 lines=$3
  rm -rf "$root"
  mkdir -p "$root/cfg"
  for entry in "$dir"/*; do
    [[ "$(basename "$entry")" == cfg ]] || ln -s "$entry" "$root/$(basename "$entry")"
  done
  cp "$dir/cfg/config.svc" "$root/cfg/config.svc"
  printf '%s' "$lines" >>"$root/cfg/config.svc"
}

run_bench() {
  local dir=$1 root=$2 list=$3 threads=$4
  echo "-- $dir ($(head -1 "$dir/summary.txt")), ${root##*.}," \
    "other clients: $(other_clients "$dir"), load:$(cut -d' ' -f1-3 /proc/loadavg)"
  (universe_env "$dir" && NUV_ROOT=$root "$build/bench/match_bench" --list "$list" --threads "$threads" | grep '^pass=')
}

echo "== machine"
echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores"
echo "memory: $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
echo "build: $build ($(grep -m1 CMAKE_BUILD_TYPE "$build/CMakeCache.txt" | cut -d= -f2))"
echo "== lists: $records records, seed $seed, default mix"
dirs=()
for given in "$@"; do
  dir=$(cd "$given" && pwd)
  [[ -f "$dir/universe.env" ]] || { echo "engine_scale: $dir holds no started universe" >&2; exit 1; }
  dirs+=("$dir")
  name=$(echo "$dir" | tr '/' '_')
  truth=$dir/truth.tsv
  [[ -f "$truth" ]] || truth=$dir/truth.tsv.gz
  [[ -f "$truth" ]] || { echo "engine_scale: $dir has no truth list (a generated scale has one)" >&2; exit 1; }
  list=$out/$name.list.tsv
  # perturb holds its truth in memory: a larger one is thinned to every
  # step-th point over the whole universe first.
  points=$(zcat -f "$truth" | wc -l)
  step=$(((points + truth_max - 1) / truth_max))
  zcat -f "$truth" | awk -v step="$step" 'NR == 1 || NR % step == 0' >"$out/$name.truth.tsv"
  truth=$out/$name.truth.tsv
  "$build/tools/perturb/perturb" --truth "$truth" --count "$records" --seed "$seed" --mix default \
    --places "${NUV_PLACES:-$checkout/../shared/data}" --list "$list" --expect "$out/$name.expect.tsv" >/dev/null
  rm -f "$out/$name.truth.tsv"
  linked_root "$dir" "$out/$name.cache-off" $'AMS_CACHE_MB=0\n'
  linked_root "$dir" "$out/$name.cache-on" ""
  echo "$dir: list $(md5sum <"$list" | cut -c1-12)"
done
echo "== cache off, 1 thread: statements and rows read per address"
for dir in "${dirs[@]}"; do
  name=$(echo "$dir" | tr '/' '_')
  run_bench "$dir" "$out/$name.cache-off" "$out/$name.list.tsv" 1
done
echo "== cache on (the universe's configuration), threads $threads"
for dir in "${dirs[@]}"; do
  name=$(echo "$dir" | tr '/' '_')
  run_bench "$dir" "$out/$name.cache-on" "$out/$name.list.tsv" "$threads"
done
