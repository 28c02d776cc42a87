#!/usr/bin/env bash
# Accuracy of the matching engine on a generated universe: a private
# universe of SCALE (scripts/universe.sh through universe_server.sh, built
# afresh), a list of 100,000 records of perturb's default mix drawn from its
# truth, then accuracy in-process over the universe's configuration and
# through nuvsvcd on it (POOL_THREADS and PERS_THREADS set to the core
# count). Prints the machine, the universe and both reports; the lists,
# expectations, misses and result lines stay in BUILD/bench-accuracy/SCALE.
#
#   bench/accuracy.sh [SCALE]
#
# SCALE: small, state (the default) or national. NUV_BUILD_DIR: the build
# folder (default build-bench, a Release build); it needs the targets
# refgen, perturb, accuracy, nuvsvcd and nuvcass. NUV_ACCURACY_RECORDS:
# records of the list (default 100,000); NUV_ACCURACY_SEED: its seed
# (default 1); NUV_ACCURACY_THREADS: in-process threads and server
# connections (default: the core count).
set -euo pipefail

scale=${1:-state}
checkout=$(cd "$(dirname "$0")/.." && pwd)
build=${NUV_BUILD_DIR:-build-bench}
[[ "$build" == /* ]] || build="$checkout/$build"
for program in tools/perturb/perturb tools/accuracy/accuracy deliverables/nuvsvcd tools/refgen/refgen; do
  [[ -x "$build/$program" ]] || { echo "accuracy: no $build/$program (build it in $build)" >&2; exit 1; }
done
case "$scale" in
  small | state | national) ;;
  *) echo "accuracy: SCALE is small, state or national, not $scale" >&2; exit 2 ;;
esac
records=${NUV_ACCURACY_RECORDS:-100000}
seed=${NUV_ACCURACY_SEED:-1}
cores=$(nproc)
threads=${NUV_ACCURACY_THREADS:-$cores}
work="$build/bench-accuracy/$scale"
mkdir -p "$build/bench-accuracy"

# shellcheck source=../scripts/universe_server.sh
. "$checkout/scripts/universe_server.sh"
# Every client connection comes from the one loopback peer, which may hold
# every slot (by default a peer holds half of them).
NUV_UNIVERSE_SCALE=$scale start_universe_server \
  "POOL_THREADS=$cores"$'\n'"PERS_THREADS=$cores"$'\n'"PEER_SLOTS=$cores"$'\n'
universe=$work/universe
truth=$universe/truth.tsv
[[ -f "$truth" ]] || truth=$universe/truth.tsv.gz
out=$build/bench-accuracy/$scale-run
rm -rf "$out"
mkdir -p "$out"

echo "== machine"
echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $cores cores"
echo "memory: $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
echo "build: $build ($(grep -m1 CMAKE_BUILD_TYPE "$build/CMakeCache.txt" | cut -d= -f2))"
echo "== universe"
head -1 "$universe/summary.txt"
echo "== list"
"$build/tools/perturb/perturb" --truth "$truth" --count "$records" --seed "$seed" --mix default \
  --places "${NUV_PLACES:-$checkout/../shared/data}" --list "$out/list.tsv" --expect "$out/expect.tsv" |
  tr '\n' ' '
echo
echo "expect: $(cut -f3 "$out/expect.tsv" | tail -n +2 | sort | uniq -c | awk '{printf "%s=%s ", $2, $1}')"
echo "== in-process, $threads threads"
"$build/tools/accuracy/accuracy" --list "$out/list.tsv" --expect "$out/expect.tsv" --config "$config" \
  --host "$NUV_UNIVERSE_HOST" --threads "$threads" --misses "$out/inprocess.misses" --results "$out/inprocess.results"
echo "== nuvsvcd, $threads connections"
"$build/tools/accuracy/accuracy" --list "$out/list.tsv" --expect "$out/expect.tsv" --server "127.0.0.1:$port" \
  --connections "$threads" --misses "$out/server.misses" --results "$out/server.results"
if cmp -s "$out/inprocess.results" "$out/server.results"; then
  echo "result lines: the same both ways"
else
  echo "result lines: $(diff "$out/inprocess.results" "$out/server.results" | grep -c '^<') differ (files in $out)"
fi
