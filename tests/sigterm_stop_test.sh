#!/usr/bin/env bash
# nuvsvcd on the real engine library and a private copy of the test
# universe (scripts/universe.sh, with the server's own AMS-II account):
# a few address requests, then SIGTERM. The server must end with status 0
# and have saved those requests in the table ps3553 (created at its start,
# since the universe has none). Prints how long the stop took (a figure
# for the reader, not a check).
# Usage: sigterm_stop_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$2
checkout=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=../scripts/universe_server.sh
. "$checkout/scripts/universe_server.sh"
start_universe_server ""

# The table's CNT, read as the database server's administrator.
table_cnt() {
  mariadb --no-defaults --socket="$work/universe/db/mysqld.sock" -uroot -N -e "SELECT CNT FROM $NUV_AMS_DATABASE.ps3553"
}

fail=0
answered=0
for i in 1 2 3 4 5; do
  if ((i % 2)); then
    reply=$(request 127.0.0.1 $'<<1>>JOHN DOE\n50 W 34TH ST::NEW YORK NY 10001')
    [[ "$reply" == 00168*$'\tNEW YORK\tNY\t10001\t1001\t'* ]] || { echo "FAIL: record reply [$reply]"; fail=1; }
  else
    reply=$(request 127.0.0.1 $'@@jo doe@@\r\n50 W 34TH ST\r\nNEW YORK NY 10001')
    [[ "$reply" == "//KEY=1 REL=105 AQF=S4* "* ]] || { echo "FAIL: label reply [$reply]"; fail=1; }
  fi
  answered=$((answered + 1))
done
# The counts reach the table at the stop only.
[[ "$(table_cnt)" == 0 ]] || { echo "FAIL: ps3553 before the stop: CNT [$(table_cnt)], expected 0"; fail=1; }

started=$(date +%s%N)
kill -TERM "$server_pid"
wait_server
ended=$(date +%s%N)
echo "nuvsvcd stopped $(((ended - started) / 1000000)) ms after SIGTERM"
[[ $server_status -eq 0 ]] || { echo "FAIL: nuvsvcd ended with $server_status"; cat "$work/nuvsvcd.out"; fail=1; }
cnt=$(table_cnt)
[[ "$cnt" == "$answered" ]] || { echo "FAIL: ps3553 CNT [$cnt], expected $answered"; fail=1; }
((fail == 0)) && echo "SIGTERM ends nuvsvcd with status 0 and its counts saved"
exit $fail
