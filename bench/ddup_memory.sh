#!/usr/bin/env bash
# ovddup's peak memory and time on a generated coded list: listgen writes
# the list once under the build tree, a listener takes the program's pipe
# messages, and GNU time reports the run. Prints the machine, the data and
# one line of figures.
#
#   bench/ddup_memory.sh [RECORDS]
#
# NUV_BUILD_DIR: the build folder with ovddup and listgen (default
# build-rel). RECORDS: records of the list (default 1,000,000).
set -euo pipefail

checkout=$(cd "$(dirname "$0")/.." && pwd)
build=${NUV_BUILD_DIR:-build-rel}
[[ "$build" == /* ]] || build="$checkout/$build"
records=${1:-1000000}
ovddup="$build/deliverables/ovddup"
listgen="$build/tools/listgen/listgen"
for program in "$ovddup" "$listgen"; do
  [[ -x "$program" ]] || { echo "ddup_memory: no $program (build ovddup and listgen in $build)" >&2; exit 1; }
done
work="$build/bench/ddup-memory"
root="$work/root"
job="$work/job-$records"
mkdir -p "$root/cfg" "$root/log" "$root/run" "$root/bin" "$job"
: >"$root/cfg/config.svc"
if [[ ! -s "$job/a_list.csv" ]]; then
  "$listgen" coded "$records" 1 "$job" --dup-rate 0.1 >/dev/null
fi
"$listgen" tables "$root/bin" >/dev/null

# The pipe's listener: accepts ovddup and keeps its last message. A socket
# left by an earlier run is removed first, so the wait below sees this one.
rm -f "$root/run/orvalis"
python3 - "$root/run/orvalis" "$work/messages.txt" <<'EOF' &
import socket
import sys
path, out = sys.argv[1], sys.argv[2]
s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
s.bind(path)
s.listen(1)
s.settimeout(600)
c, _ = s.accept()
c.settimeout(600)
last = b""
while True:
    m = c.recv(65536)
    if not m:
        break
    last = m
open(out, "wb").write(last.rstrip(b"\0") + b"\n")
EOF
listener=$!
for _ in $(seq 1 100); do [[ -S "$root/run/orvalis" ]] && break; sleep 0.1; done

echo "machine: $(uname -srm), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "data: $records generated coded-list records, $(stat -c %s "$job/a_list.csv") bytes ($job/a_list.csv)"
NUV_ROOT="$root" NUV_RUN="$root/run" /usr/bin/time -f "ovddup: peak_rss_mib=%M elapsed_s=%e user_s=%U sys_s=%S exit=%x" \
  "$ovddup" -j "$job" 2>"$work/time.txt" || kill "$listener" 2>/dev/null || true
wait "$listener" || true
awk '/^ovddup:/ { for (i = 2; i <= NF; i++) if ($i ~ /^peak_rss_mib=/) { split($i, kv, "="); $i = sprintf("peak_rss_mib=%.1f", kv[2] / 1024) } print }' "$work/time.txt"
echo "last message: $(cat "$work/messages.txt")"
