# Sourced by the scripts that run nuvsvcd on a private universe
# (scripts/universe.sh; NUV_UNIVERSE_SCALE passes on to it): the shell
# tests and the server benchmark. The sourcing script sets `build` (the
# build folder), `work` (a folder of its own; emptied) and `checkout`.
#
#   start_universe_server LINES  the universe in $work/universe, its
#                                settings exported (NUV_AMS_HOST too), and
#                                nuvsvcd on its configuration plus SVC_PORT
#                                (a free port, $port), POOL_THREADS=3 and
#                                LINES; waits until it answers ping (fails
#                                when nuvsvcd ended instead). Sets
#                                $config and $server_pid; the EXIT trap
#                                ends both. nuvsvcd's output: $work/nuvsvcd.out
#   restart_nuvsvcd              ends nuvsvcd and starts it again on the
#                                same configuration and port (its memory,
#                                the lookup cache too, starts empty)
#   request SOURCE TEXT          one request from the address SOURCE; prints
#                                the reply without its end marker
#   wait_server                  waits for nuvsvcd to end; sets $server_status
#   write_list_description FILE  the file description of the test lists for
#                                nuvdiag certify: KEY 5, DL 30, CITY 20,
#                                ST 2, ZIP 5, ERR 20 (records of 82 bytes)

stop_universe_server() {
  [[ -n "${server_pid:-}" ]] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  NUV_BUILD_DIR=$build "$checkout/scripts/universe.sh" stop "$work/universe" >/dev/null 2>&1 || true
}

request() {
  python3 "$checkout/tests/support/svc_request.py" "$1" "$port" "$2"
}

start_universe_server() {
  rm -rf "$work"
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
  server_pid=
  NUV_BUILD_DIR=$build "$checkout/scripts/universe.sh" start "$work/universe" >/dev/null
  trap stop_universe_server EXIT
  set -a
  # shellcheck disable=SC1091
  . "$work/universe/universe.env"
  set +a
  export NUV_AMS_HOST=$NUV_UNIVERSE_HOST
  port=$(python3 "$checkout/tests/support/free_port.py")
  config=$work/config.svc
  cp "$work/universe/cfg/config.svc" "$config"
  printf 'SVC_PORT=%s\nPOOL_THREADS=3\n%s' "$port" "$1" >>"$config"
  start_nuvsvcd
}

# nuvsvcd on $config, its output in $work/nuvsvcd.out; waits until it
# answers ping.
start_nuvsvcd() {
  "$build/deliverables/nuvsvcd" "$config" >"$work/nuvsvcd.out" 2>&1 &
  server_pid=$!
  until [[ "$(request 127.0.0.1 '<cmd=ping>' 2>/dev/null || true)" == "<SOCKET>" ]]; do
    if ! kill -0 "$server_pid" 2>/dev/null; then
      echo "nuvsvcd ended at start:" >&2
      cat "$work/nuvsvcd.out" >&2
      return 1
    fi
    sleep 0.1
  done
}

write_list_description() {
  printf '1 1 5 KEY\r\n9 6 30 DL\r\n10 36 20 CITY\r\n11 56 2 ST\r\n12 58 5 ZIP\r\n33 63 20 ERR\r\n0 82 1 END\r\n' >"$1"
}

restart_nuvsvcd() {
  kill -TERM "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  start_nuvsvcd
}

wait_server() {
  wait "$server_pid" && server_status=0 || server_status=$?
  server_pid=
}
