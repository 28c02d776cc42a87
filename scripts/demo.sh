#!/usr/bin/env bash
# Sets up the project and runs the address server on the bundled sample
# data: builds the programs it runs, starts a private MariaDB holding the bundled
# universe (scripts/universe.sh), starts nuvsvcd on the sample configuration
# pointed at that universe, codes the sample addresses (samples/addresses.txt)
# in the record and the label form, asks for the server's status, stops the
# server with SIGTERM and shows the PS Form 3553 counts it saved. Then it
# presorts a generated list of 5,000 First-Class letters mailed from
# Springfield IL 62703 over generated labeling tables of five states
# (presortgen, over us-zipcodes.csv in NUV_PLACES, default ../shared/data
# beside the checkout, else the excerpt in testdata/universe/places) and
# shows the first page of the qualification report and the done message.
#
#   scripts/demo.sh            the whole run, everything stopped at the end
#   scripts/demo.sh --serve    leaves the server and its database running
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$(pwd)
serve=0
case "${1:-}" in
  "") ;;
  --serve) serve=1 ;;
  *) echo "usage: scripts/demo.sh [--serve]" >&2; exit 2 ;;
esac

# Only what the demo runs: the test programs stay with scripts/test.sh.
scripts/setup.sh --target nuvsvcd --target nuvcass --target nuvdiag --target refgen --target presortgen \
  --target presort build
build=$checkout/build
demo=$build/demo
diag=$build/tools/nuvdiag/nuvdiag

# Presorts the generated list under $demo/presort: the tables in its root,
# the list in its job folder, the program under a message-pipe listener.
presort_demo() {
  local zips
  zips=$(realpath -m "${NUV_PLACES:-$checkout/../shared/data}/us-zipcodes.csv")
  [[ -f "$zips" ]] || zips=$checkout/testdata/universe/places/us-zipcodes.csv
  local states=IL,IN,IA,MO,WI
  local root=$demo/presort/root job=$demo/presort/job
  mkdir -p "$root/cfg" "$root/run" "$root/log" "$job"
  echo
  echo "== presort: 5,000 First-Class letters from SPRINGFIELD IL 62703 ($states, $zips)"
  # Pieces to ZIPs outside the tables' states are rejected (rejects.csv).
  "$build/tools/presortgen/presortgen" tables --zips "$zips" --root "$root" --states "$states"
  "$build/tools/presortgen/presortgen" pieces --zips "$zips" --job "$job" --count 5000 --seed 1 --origin 62703
  printf '%s\n' "ORIGIN=SPRINGFIELD IL 62703" "MAILERID=123456" "PER_TRAY=500" "CLASS=FCM_LTRS" >"$root/cfg/config.svc"
  echo "-- presort -j $job -f 255 (its messages)"
  env -u NUV_RUN NUV_ROOT="$root" "$diag" pipe ravuzid -- "$build/deliverables/presort" -j "$job" -f 255 |
    tee "$demo/presort/messages.txt"
  echo
  echo "-- first page of $job/presort/q_rprt.txt"
  awk 'BEGIN { RS = "\f" } NR == 1' "$job/presort/q_rprt.txt" | tr -d '\r' | cat -s
  echo "-- done message"
  grep '^-done-' "$demo/presort/messages.txt"
  echo "The presorted list, group files, tag labels (labels.dat), PS Form 3600-R data (pwiz.dat) and the log" \
       "(ravov.log) are in $job/presort."
}

[[ -d "$demo" ]] && NUV_BUILD_DIR=build scripts/universe.sh stop "$demo/universe" >/dev/null 2>&1 || true
rm -rf "$demo"
mkdir -p "$demo"
NUV_BUILD_DIR=build scripts/universe.sh start "$demo/universe"
stop_all() {
  [[ -n "${server_pid:-}" ]] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  NUV_BUILD_DIR=build scripts/universe.sh stop "$demo/universe" >/dev/null 2>&1 || true
}
trap stop_all EXIT

set -a
# shellcheck disable=SC1091
. "$demo/universe/universe.env"
set +a
export NUV_AMS_HOST=$NUV_UNIVERSE_HOST

# The sample configuration, pointed at the universe's data and a free port
# on the loopback address, four pool threads.
port=$(python3 "$checkout/tests/support/free_port.py")
config=$demo/config.svc
grep -Ev '^(SVC_HOST|SVC_PORT|POOL_THREADS|ZP4_PATH|DPV_PATH|LAX_PATH|LOT_PATH)=' samples/config.svc >"$config"
grep -E '^(ZP4_PATH|DPV_PATH|LAX_PATH|LOT_PATH)=' "$demo/universe/cfg/config.svc" >>"$config"
cat >>"$config" <<CFG
SVC_HOST=127.0.0.1
SVC_PORT=$port
POOL_THREADS=4
CFG

"$build/deliverables/nuvsvcd" "$config" >"$demo/nuvsvcd.out" 2>&1 &
server_pid=$!
for _ in $(seq 1 300); do
  reply=$("$diag" request "127.0.0.1:$port" '<cmd=ping>' 2>/dev/null || true)
  [[ "$reply" == "<SOCKET>" ]] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "nuvsvcd ended at start:" >&2
    cat "$demo/nuvsvcd.out" >&2
    exit 1
  fi
  sleep 0.1
done
echo "nuvsvcd listening on 127.0.0.1:$port (pid $server_pid)"

while IFS=$'\t' read -r name address; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  echo
  echo "== $name / $address"
  echo "-- record form (mask 48: eLOT, RDI)"
  "$diag" request "127.0.0.1:$port" "<<48>>$name\\n$address"
  echo "-- label form"
  "$diag" request "127.0.0.1:$port" "@@$name@@\\r\\n$address"
done <samples/addresses.txt
echo
echo "-- status"
"$diag" request "127.0.0.1:$port" '<cmd=stat>'

if ((serve)); then
  presort_demo
  trap - EXIT
  echo
  echo "The server keeps running. Stop it with: kill -TERM $server_pid;" \
       "NUV_BUILD_DIR=build scripts/universe.sh stop $demo/universe"
  exit 0
fi

kill -TERM "$server_pid"
wait "$server_pid" && status=0 || status=$?
server_pid=
echo
echo "nuvsvcd stopped (status $status); PS Form 3553 counts saved:"
cat "$NUV_ROOT"/ps3553_*.dat
presort_demo
