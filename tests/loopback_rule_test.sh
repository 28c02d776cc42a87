#!/usr/bin/env bash
# The commands for the server's own host only: in a private network
# namespace whose loopback interface also carries 192.0.2.1, a server on
# 0.0.0.0 refuses stop, psql and scfg to a client connecting from
# 192.0.2.1 and serves them to one from 127.0.0.1; it writes the dump file
# of a burst block only for the latter. Skipped (77) where
# unprivileged network namespaces are not available.
# Usage: loopback_rule_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$2
checkout=$(cd "$(dirname "$0")/.." && pwd)
if [[ "${NUV_IN_NAMESPACE:-}" != 1 ]]; then
  unshare -rn true 2>/dev/null || { echo "no network namespaces: skipped"; exit 77; }
  exec env NUV_IN_NAMESPACE=1 unshare -rn "$0" "$@"
fi
ip link set lo up
ip addr add 192.0.2.1/32 dev lo

# shellcheck source=../scripts/universe_server.sh
. "$checkout/scripts/universe_server.sh"
start_universe_server $'SVC_HOST=0.0.0.0\nPERS_THREADS=2\n'
fail=0
expect() {
  local got
  got=$(request "$1" "$2")
  if [[ "$got" != $3 ]]; then
    echo "FAIL from $1: $2 gave [$got], expected [$3]"
    fail=1
  fi
}
expect 192.0.2.1 '<cmd=scfg>' 'ERROR: See log.'
expect 192.0.2.1 '<cmd=psqlSELECT 1>' '-1    *'
expect 192.0.2.1 '<cmd=stop>' '<denied>'
expect 192.0.2.1 '<cmd=3553>' '<denied>'
expect 192.0.2.1 '<cmd=ping>' '<SOCKET>'
# A burst block asking for a dump file (order 7, block 3): served to both,
# written for the loopback peer only.
dump=$NUV_ROOT/7.3
dump_from() {
  local got
  got=$(python3 "$checkout/tests/support/conversation_client.py" dump "$port" "$1")
  [[ "$got" == '<cmd=good>' ]] || { echo "FAIL from $1: the dump block gave [$got]"; fail=1; }
}
dump_from 192.0.2.1
[[ ! -e "$dump" ]] || { echo "FAIL: a dump file for 192.0.2.1"; fail=1; }
dump_from 127.0.0.1
[[ -s "$dump" ]] || { echo "FAIL: no dump file for 127.0.0.1"; fail=1; }
expect 127.0.0.1 '<cmd=scfg>' '// NUV copy*'
expect 127.0.0.1 '<cmd=psqlSELECT 1>' '3     1*'
expect 127.0.0.1 '<cmd=3553>' '<3553 merge file created>'
expect 127.0.0.1 '<cmd=stop>' '<svc shutdown>'
wait_server
[[ $server_status -eq 0 ]] || { echo "FAIL: nuvsvcd ended with $server_status"; fail=1; }
((fail == 0)) && echo "loopback rule holds"
exit $fail
