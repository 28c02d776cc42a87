#!/usr/bin/env bash
# nuvsvcd (3 pool threads, 4 persistent slots, a request deadline of 12 s)
# on a private universe against hostile clients on the loopback interface
# (tests/support/hostile_clients.py): a burst message of 260 KB of end
# markers costs little CPU; 300 silent connections do not hold up pings;
# clients that trickle their blocks lose their slots at the deadline and
# one address gets no more than its share; and SIGTERM while a client
# trickles a block ends nuvsvcd within its stop bound with status 0; psql
# refuses statements that hide a file read or write in a comment. The
# CPU and latency bounds are generous, for a loaded machine.
# Usage: hostile_clients_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$2
checkout=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=../scripts/universe_server.sh
. "$checkout/scripts/universe_server.sh"
deadline=12
start_universe_server "$(printf 'PERS_THREADS=4\nREQ_DEADLINE=%s\n' "$deadline")"

clients() { python3 "$checkout/tests/support/hostile_clients.py" "$1" "$port" "$server_pid" "$2"; }

fail=0
clients markers 0.5 || fail=1
clients silent 200 || fail=1
clients trickle "$deadline" || fail=1

# psql statements that read or write files through an executable comment.
for statement in "SELECT /*!50000LOAD_FILE('/etc/hostname')*/" "SELECT 1 /*!50000INTO OUTFILE '$work/out'*/"; do
  reply=$(request 127.0.0.1 "<cmd=psql$statement>")
  [[ "$reply" == "-1    "*"psql refuses"* ]] || { echo "FAIL: psql $statement answered [$reply]"; fail=1; }
done
[[ ! -e "$work/out" ]] || { echo "FAIL: psql wrote $work/out"; fail=1; }

# SIGTERM while a block trickles in: nuvsvcd's own bound is 10 s, after
# which it stops at once and ends with status 1.
clients trickle-hold 30 >"$work/trickle.out" 2>&1 &
trickler=$!
for _ in $(seq 1 100); do
  grep -q trickling "$work/trickle.out" && break
  sleep 0.1
done
sleep 1
started=$(date +%s%N)
kill -TERM "$server_pid"
wait_server
took=$((($(date +%s%N) - started) / 1000000))
wait "$trickler" || true
echo "nuvsvcd stopped $took ms after SIGTERM during a trickled block"
[[ $server_status -eq 0 ]] || { echo "FAIL: nuvsvcd ended with $server_status"; tail -20 "$work/nuvsvcd.out"; fail=1; }
((took < 10000)) || { echo "FAIL: the stop took $took ms"; fail=1; }
((fail == 0)) && echo "nuvsvcd holds out against hostile clients"
exit $fail
