#!/usr/bin/env bash
# Starts or stops a private MariaDB server for the tests.
#
#   scripts/testdb.sh start DIR   fresh data folder DIR/data, server on
#                                 127.0.0.1 at a free port, an account for the
#                                 tests; writes DIR/client.env
#   scripts/testdb.sh stop DIR    stops the server started in DIR
#
# client.env holds NUV_TEST_DB_HOST, NUV_TEST_DB_PORT, NUV_TEST_DB_USER and
# NUV_TEST_DB_PASSWORD, one NAME=value per line.
#
# NUV_TESTDB_SERVER_ARGS: more server options, separated by blanks (the
# benchmarks size the MyISAM buffers for bulk loads with them).
set -euo pipefail

action=${1:?usage: testdb.sh start|stop DIR}
dir=${2:?usage: testdb.sh start|stop DIR}
# The server's tools resolve a relative data folder against their own
# install folder, so the folder is made absolute.
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
sock="$dir/mysqld.sock"
pidfile="$dir/mysqld.pid"
user=$(id -un)

stop_server() {
  if [[ -f "$pidfile" ]]; then
    local pid
    pid=$(cat "$pidfile")
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid"
      for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$pidfile"
  fi
  rm -f "$dir/client.env"
}

port_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start_server() {
  stop_server
  rm -rf "$dir/data" "$dir/tmp"
  mkdir -p "$dir/data" "$dir/tmp"
  # Temporary tables of the server and its bootstrap go to a folder of this
  # server's own: two servers set up at once (the test fixture and a test
  # that starts its own) would otherwise clash in /tmp.
  export TMPDIR="$dir/tmp"
  mariadb-install-db --no-defaults --datadir="$dir/data" --user="$user" \
    --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 || {
    cat "$dir/install.log" >&2
    exit 1
  }
  local port="" attempt
  for attempt in $(seq 1 20); do
    port=$((20000 + RANDOM % 30000))
    port_free "$port" || continue
    # shellcheck disable=SC2086 # NUV_TESTDB_SERVER_ARGS is split into options on purpose
    mariadbd --no-defaults --datadir="$dir/data" --socket="$sock" --port="$port" \
      --bind-address=127.0.0.1 --pid-file="$pidfile" --log-error="$dir/error.log" \
      --user="$user" --tmpdir="$dir/tmp" --skip-name-resolve --local-infile=1 --innodb-buffer-pool-size=64M \
      --innodb-log-file-size=16M --max-connections=500 ${NUV_TESTDB_SERVER_ARGS:-} >/dev/null 2>&1 &
    for _ in $(seq 1 600); do
      if mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1; then
        break 2
      fi
      kill -0 $! 2>/dev/null || break
      sleep 0.1
    done
    port=""
  done
  if [[ -z "$port" ]]; then
    echo "testdb: the server did not start" >&2
    cat "$dir/error.log" >&2 || true
    exit 1
  fi
  local password
  password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  mariadb --no-defaults --socket="$sock" -uroot <<SQL
CREATE USER 'nuvtest'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'nuvtest'@'127.0.0.1' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
  umask 077
  cat >"$dir/client.env" <<ENV
NUV_TEST_DB_HOST=127.0.0.1
NUV_TEST_DB_PORT=$port
NUV_TEST_DB_USER=nuvtest
NUV_TEST_DB_PASSWORD=$password
ENV
  echo "testdb: MariaDB on 127.0.0.1:$port"
}

mkdir -p "$dir"
case "$action" in
  start) start_server ;;
  stop) stop_server ;;
  *) echo "usage: testdb.sh start|stop DIR" >&2; exit 2 ;;
esac
