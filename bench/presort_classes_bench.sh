#!/usr/bin/env bash
# Presort program benchmark: 1,000,000 generated pieces (presortgen pieces,
# seed 1, origin 62703) over labeling tables for the whole country
# (presortgen tables), presorted once per class by the presort program
# under a message-pipe listener (nuvdiag pipe ravuzid). Prints the machine,
# the data and one line per class:
#
#   class=C pieces=N placed=N seconds=S pieces_per_s=N peak_rss_mib=N load=L
#
# (L: the 1-minute load average after the run).
# pieces are the list's records (read and rejected ones alike), placed the
# done message's pcs; seconds and peak RSS are the presort process's own.
# A class whose run does not reconcile ("Reconcile" records = the list's
# records = presorted + rejected, and placed = presorted) or whose finished
# run fails nuvdiag presortcheck, or whose log holds an ERROR line, fails
# the benchmark, so speed is never bought by dropping pieces or by a wrong
# run. The core's own speed (barcodes, list
# reading) is the Google Benchmark program bench/presort_bench.
#
#   bench/presort_classes_bench.sh [CLASS...]         e.g. taskset -c 6,7 bench/presort_classes_bench.sh
#
# CLASS: the classes to run (default all six, and the flats classes with
# CRIS_SORT=YES and with WSP_LBS=0.25), each optionally followed by
# ':' and configuration lines joined by ',' (STD_FLTS:CRIS_SORT=YES,WSP_LBS=0.25).
# NUV_BUILD_DIR: the build
# folder (default build-bench, a Release build with NUV_BUILD_BENCH=ON and
# the targets presort, presortgen and nuvdiag). NUV_PLACES: the folder of
# us-zipcodes.csv (default ../shared/data beside the checkout).
# NUV_PRESORT_BENCH_PIECES: pieces of the list (default 1,000,000).
#
# The tables and the list are kept under BUILD/bench-presort and made again
# only when the ZIP file, presortgen or the arguments change, or the list no
# longer has the digest presortgen printed for it.
set -euo pipefail

classes=("$@")
# The flats classes run again with carrier routes and at a quarter pound:
# their 3-digit scheme sacks are checked here at full size, since runs of
# this size are too slow for the test suite.
((${#classes[@]})) || classes=(FCM_LTRS FCM_FLTS STD_LTRS STD_FLTS PER_LTRS PER_FLTS STD_FLTS:CRIS_SORT=YES
  PER_FLTS:CRIS_SORT=YES STD_FLTS:WSP_LBS=0.25 PER_FLTS:WSP_LBS=0.25)
checkout=$(cd "$(dirname "$0")/.." && pwd)
build=${NUV_BUILD_DIR:-build-bench}
[[ "$build" == /* ]] || build="$checkout/$build"
presort="$build/deliverables/presort"
presortgen="$build/tools/presortgen/presortgen"
nuvdiag="$build/tools/nuvdiag/nuvdiag"
for program in "$presort" "$presortgen" "$nuvdiag"; do
  [[ -x "$program" ]] || { echo "presort_bench: no $program (build $build with the targets presort presortgen nuvdiag)" >&2; exit 1; }
done
zips=$(realpath -m "${NUV_PLACES:-$checkout/../shared/data}/us-zipcodes.csv")
[[ -f "$zips" ]] || { echo "presort_bench: no $zips (set NUV_PLACES to the folder of us-zipcodes.csv)" >&2; exit 1; }
count=${NUV_PRESORT_BENCH_PIECES:-1000000}
origin=62703
work="$build/bench-presort"
root="$work/root"
list="$work/list"
mkdir -p "$work"

digest() { sha256sum "$1" | cut -d' ' -f1; }

# The tables: made again when the ZIP file or the generator changed.
tables_key="zips=$(digest "$zips") presortgen=$(digest "$presortgen")"
if [[ "$(cat "$work/tables.key" 2>/dev/null)" != "$tables_key" ]]; then
  rm -rf "$root" "$work/tables.key" "$work/tables.txt"
  "$presortgen" tables --zips "$zips" --root "$root" >"$work/tables.txt"
  echo "$tables_key" >"$work/tables.key"
fi
mkdir -p "$root/cfg" "$root/run" "$root/log"

# The list: made again when its arguments changed or its digest no longer
# holds; list.key keeps the arguments and presortgen's "records=N sha256=D".
list_args=(--count "$count" --seed 1 --origin "$origin")
list_key="$tables_key ${list_args[*]}"
if [[ "$(head -1 "$work/list.key" 2>/dev/null)" != "$list_key" ||
      "$(sed -n 2p "$work/list.key" 2>/dev/null | sed -n 's/.* sha256=//p')" != "$(digest "$list/a_list.csv" 2>/dev/null || true)" ]]; then
  rm -rf "$list" "$work/list.key"
  made=$("$presortgen" pieces --zips "$zips" --job "$list" "${list_args[@]}")
  printf '%s\n%s\n' "$list_key" "$made" >"$work/list.key"
fi

echo "== machine"
echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) of $(nproc --all) cores usable"
echo "memory: $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 minutes; the machine may be shared)"
echo "build: $build ($(grep -m1 CMAKE_BUILD_TYPE "$build/CMakeCache.txt" | cut -d= -f2))"
echo "== data"
echo "zips: $zips"
cat "$work/tables.txt"
echo "pieces: presortgen pieces ${list_args[*]}: $(sed -n 2p "$work/list.key")"
echo "== runs"

# Runs PROGRAM ARGS as a child; writes "SECONDS PEAK_RSS_KIB" of that child
# to STATS and exits with its status.
measure='import os, sys, time
stats, argv = sys.argv[1], sys.argv[2:]
start = time.monotonic()
pid = os.fork()
if pid == 0:
    try:
        os.execv(argv[0], argv)
    finally:
        os._exit(127)
_, status, usage = os.wait4(pid, 0)
with open(stats, "w") as out:
    out.write("%.3f %d\n" % (time.monotonic() - start, usage.ru_maxrss))
sys.exit(os.waitstatus_to_exitcode(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status))'

listed=$(sed -n 2p "$work/list.key" | sed -n 's/^records=\([0-9]*\) .*/\1/p')
failed=0
for run in "${classes[@]}"; do
  class=${run%%:*}
  settings=""
  [[ "$run" == *:* ]] && settings=${run#*:}
  job="$work/job-${run//[^A-Za-z0-9_=.]/_}"
  rm -rf "$job"
  mkdir -p "$job"
  ln "$list/a_list.csv" "$list/input.hdr" "$job/"
  printf 'ORIGIN=SPRINGFIELD IL %s\nMAILERID=123456\nPER_TRAY=500\nCLASS=%s\n' "$origin" "$class" >"$root/cfg/config.svc"
  [[ -z "$settings" ]] || tr ',' '\n' <<<"$settings" >>"$root/cfg/config.svc"
  status=0
  NUV_ROOT="$root" "$nuvdiag" pipe ravuzid -- python3 -c "$measure" "$job/stats" "$presort" -j "$job" -f 255 \
    >"$job/messages.txt" 2>&1 || status=$?
  last=$(tail -1 "$job/messages.txt")
  log="$job/presort/ravov.log"
  # "-done- grps=N pcs=N " and the line after "*** Reconcile ***".
  placed=$(sed -n 's/^-done- grps=[0-9]* pcs=\([0-9]*\) *$/\1/p' <<<"$last")
  reconcile=$(sed -n '/^\*\*\* Reconcile \*\*\*/{n;p;q}' "$log" 2>/dev/null || true)
  records="" presorted="" rejected=""
  read -r records presorted rejected < <(sed -n 's/^records=\([0-9]*\) presorted=\([0-9]*\) rejected=\([0-9]*\).*/\1 \2 \3/p' <<<"$reconcile") || true
  if ((status != 0)) || [[ -z "$placed" || -z "${records:-}" ]] ||
     ((records != listed || presorted + rejected != records || placed != presorted)); then
    echo "class=$run FAILED (exit $status, last message \"$last\", reconcile \"$reconcile\"; see $job)"
    failed=1
    continue
  fi
  # The finished run read back record by record (destinations, limits,
  # barcodes, report totals), so that speed is never bought by a wrong run.
  check=$(NUV_ROOT="$root" "$nuvdiag" presortcheck "$job" 2>&1) || {
    echo "class=$run FAILED presortcheck: $check (see $job)"
    failed=1
    continue
  }
  if errors=$(grep -c 'ERROR' "$log"); then
    echo "class=$run FAILED: $errors ERROR lines in $log"
    failed=1
    continue
  fi
  read -r seconds rss_kib <"$job/stats"
  awk -v c="$run" -v n="$records" -v p="$placed" -v s="$seconds" -v r="$rss_kib" -v l="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
    printf "class=%s pieces=%d placed=%d seconds=%.2f pieces_per_s=%.0f peak_rss_mib=%.0f load=%s\n", c, n, p, s, n / s, r / 1024, l }'
done
exit "$failed"
