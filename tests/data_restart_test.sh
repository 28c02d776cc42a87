#!/usr/bin/env bash
# nuvsvcd (3 pool threads) on a private universe while its database server
# is stopped and started again. While the database is down, address
# requests are answered CALL_NUV_SUPPORT and not counted, and ping and stat
# say the data connection is down; once it is back, the very next requests
# are coded again without a restart of nuvsvcd, and the PS Form 3553 table
# holds exactly the requests that were coded.
# Usage: data_restart_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$2
checkout=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=../scripts/universe_server.sh
. "$checkout/scripts/universe_server.sh"
# The lookup cache off: a repeated address would be answered from memory
# while the database is down, and every request here must reach it.
start_universe_server $'AMS_CACHE_MB=0\n'

db=$work/universe/db
record_request=$'<<1>>JOHN DOE\n50 W 34TH ST::NEW YORK NY 10001'
fail=0

# A record reply coded to the ZIP+4 of the request.
coded() {
  local reply
  reply=$(request 127.0.0.1 "$record_request")
  [[ "$reply" == 00168*$'\tNEW YORK\tNY\t10001\t1001\t'* ]] || { echo "FAIL: $1: reply [$reply]"; fail=1; }
}

table_cnt() {
  mariadb --no-defaults --socket="$db/mysqld.sock" -uroot -N -e "SELECT CNT FROM $NUV_AMS_DATABASE.ps3553"
}

db_up() { mariadb-admin --no-defaults --socket="$db/mysqld.sock" -uroot ping >/dev/null 2>&1; }

echo "universe and nuvsvcd up after ${SECONDS} s"
for i in 1 2 3; do coded "before the restart, request $i"; done

# Stop the database server, keeping its command line to start it again.
db_pid=$(cat "$db/mysqld.pid")
mapfile -d '' db_command <"/proc/$db_pid/cmdline"
kill -TERM "$db_pid"
for _ in $(seq 1 300); do
  kill -0 "$db_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$db_pid" 2>/dev/null && { echo "FAIL: the database server did not stop"; exit 1; }

for i in 1 2 3; do
  reply=$(request 127.0.0.1 "$record_request")
  # Header: length, candidate count, observation (45 CALL_NUV_SUPPORT).
  [[ "${reply:5:8}" == "   0  45" ]] || { echo "FAIL: database down, request $i: reply [$reply]"; fail=1; }
done
ping=$(request 127.0.0.1 '<cmd=ping>')
[[ "$ping" == "<SOCKET><data down>" ]] || { echo "FAIL: ping with the database down: [$ping]"; fail=1; }
stat=$(request 127.0.0.1 '<cmd=stat>')
[[ "$stat" == *$'\r\nDATA[down]' ]] || { echo "FAIL: stat with the database down: [$stat]"; fail=1; }

"${db_command[@]}" >/dev/null 2>&1 &
for _ in $(seq 1 600); do
  db_up && break
  sleep 0.1
done
db_up || { echo "FAIL: the database server did not start again"; exit 1; }

echo "database back after ${SECONDS} s"
coded_after=20
for i in $(seq 1 $coded_after); do coded "after the restart, request $i"; done
ping=$(request 127.0.0.1 '<cmd=ping>')
[[ "$ping" == "<SOCKET>" ]] || { echo "FAIL: ping with the database back: [$ping]"; fail=1; }
stat=$(request 127.0.0.1 '<cmd=stat>')
[[ "$stat" == *$'\r\nDATA[up]' ]] || { echo "FAIL: stat with the database back: [$stat]"; fail=1; }

kill -TERM "$server_pid"
wait_server
[[ $server_status -eq 0 ]] || { echo "FAIL: nuvsvcd ended with $server_status"; cat "$work/nuvsvcd.out"; fail=1; }
cnt=$(table_cnt)
[[ "$cnt" == $((3 + coded_after)) ]] || { echo "FAIL: ps3553 CNT [$cnt], expected $((3 + coded_after))"; fail=1; }
grep -q "AMS-II data connection down" "$work/nuvsvcd.out" "$work/universe/"*.log 2>/dev/null ||
  grep -rq "AMS-II data connection down" "$work" 2>/dev/null || { echo "FAIL: the outage is not in the log"; fail=1; }
((fail == 0)) && echo "nuvsvcd serves through a database restart: 3 coded, 3 refused uncounted, $coded_after coded"
exit $fail
