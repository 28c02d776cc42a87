#!/usr/bin/env bash
# The commands for the server's own host only: in a private network
# namespace whose loopback interface also carries 192.0.2.1, a server on
# 0.0.0.0 refuses stop, psql and scfg to a client connecting from
# 192.0.2.1 and serves them to one from 127.0.0.1. Skipped (77) where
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

rm -rf "$work"
mkdir -p "$work"
NUV_BUILD_DIR=$build "$checkout/scripts/universe.sh" start "$work/universe" >/dev/null
server_pid=
cleanup() {
  [[ -n "$server_pid" ]] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  NUV_BUILD_DIR=$build "$checkout/scripts/universe.sh" stop "$work/universe" >/dev/null 2>&1 || true
}
trap cleanup EXIT
set -a
# shellcheck disable=SC1091
. "$work/universe/universe.env"
set +a
export NUV_AMS_HOST=$NUV_UNIVERSE_HOST
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
config=$work/config.svc
cp "$work/universe/cfg/config.svc" "$config"
printf 'SVC_HOST=0.0.0.0\nSVC_PORT=%s\nPOOL_THREADS=3\n' "$port" >>"$config"
"$build/deliverables/nuvsvcd" "$config" >"$work/nuvsvcd.out" 2>&1 &
server_pid=$!

# One request from a source address; prints the reply without its marker.
request() {
  python3 - "$1" "$port" "$2" <<'PY'
import socket, sys
source, port, text = sys.argv[1], int(sys.argv[2]), sys.argv[3]
s = socket.socket()
s.bind((source, 0))
s.settimeout(5)
s.connect(("127.0.0.1" if source.startswith("127.") else source, port))
s.sendall(text.encode())
data = b""
while not data.endswith(b"<<FIN>>"):
    piece = s.recv(65536)
    if not piece:
        break
    data += piece
sys.stdout.write(data.decode("latin-1").removesuffix("<<FIN>>"))
PY
}
for _ in $(seq 1 300); do
  [[ "$(request 127.0.0.1 '<cmd=ping>' 2>/dev/null || true)" == "<SOCKET>" ]] && break
  sleep 0.1
done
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
expect 192.0.2.1 '<cmd=ping>' '<SOCKET>'
expect 127.0.0.1 '<cmd=scfg>' '// NUV copy*'
expect 127.0.0.1 '<cmd=psqlSELECT 1>' '3     1*'
expect 127.0.0.1 '<cmd=stop>' '<svc shutdown>'
wait "$server_pid" && status=0 || status=$?
server_pid=
[[ $status -eq 0 ]] || { echo "FAIL: nuvsvcd ended with $status"; fail=1; }
((fail == 0)) && echo "loopback rule holds"
exit $fail
