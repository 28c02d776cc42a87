#!/usr/bin/env bash
# Starts or stops a private test universe: a MariaDB server of its own
# holding the test universe's AMS-II database, the universe's data files and
# a configuration that opens them all, to run the system on by hand.
#
#   scripts/universe.sh start DIR   server in DIR/db (scripts/testdb.sh); the
#                                   database nuv_universe built by refgen from
#                                   testdata/universe/universe.json, with its
#                                   data files in DIR/zip4, DIR/elot, DIR/dpv,
#                                   DIR/lacslink and the EWS file DIR/USPS.EWS;
#                                   writes DIR/cfg/config.svc and DIR/universe.env
#   scripts/universe.sh stop DIR    stops the server started in DIR and
#                                   removes DIR/universe.env
#
# NUV_UNIVERSE_SCALE: bundled (the default: the test universe) or a scale of
# the generated universe, small, state or national (refgen --scale, with
# NUV_UNIVERSE_SEED, default 1, NUV_UNIVERSE_STATES for the state scale and
# NUV_PLACES, the public files, default ../shared/data beside the checkout);
# its truth.tsv and summary.txt are then in DIR too.
# NUV_BUILD_DIR names the build folder whose refgen builds the universe
# (default: build/ of this checkout; a relative path is taken from the
# checkout).
#
# config.svc: the four data folders, SVC_HOST, every service enabled and
# every file kept in memory. universe.env (mode 600): NUV_ROOT=DIR, the
# AMS-II account that refgen set up (NUV_AMS_USER, NUV_AMS_PASSWORD,
# NUV_AMS_DATABASE) and NUV_UNIVERSE_HOST=HOST:PORT, the server to name
# where the configuration's SVC_HOST cannot say the port:
#
#   set -a; . DIR/universe.env; set +a
#   build/tools/nuvdiag/nuvdiag open --host "$NUV_UNIVERSE_HOST" DIR/cfg/config.svc
set -euo pipefail

usage() {
  echo "usage: universe.sh start|stop DIR" >&2
  exit 2
}

action=${1:-}
dir=${2:-}
[[ -n "$action" && -n "$dir" ]] || usage
checkout=$(cd "$(dirname "$0")/.." && pwd)
build=${NUV_BUILD_DIR:-build}
[[ "$build" == /* ]] || build="$checkout/$build"
database=nuv_universe
ams_user=nuvams
# Longest data folder a configuration holds (ZP4_PATH and the others).
path_limit=64

# A data folder as the configuration names it: the absolute path, or, when
# that is too long, the same folder under the install root NUV_ROOT=DIR.
config_path() {
  local folder="$dir/$1"
  if ((${#folder} <= path_limit)); then
    echo "$folder"
  else
    echo "C:\\NUV\\$1"
  fi
}

start_universe() {
  local refgen="$build/tools/refgen/refgen"
  if [[ ! -x "$refgen" ]]; then
    echo "universe: no $refgen (build it: cmake --build ${build} --target refgen)" >&2
    exit 1
  fi
  # A generated universe is loaded in bulk: MyISAM buffers to match.
  [[ "$scale" != bundled ]] && export NUV_TESTDB_SERVER_ARGS="--key-buffer-size=1G --myisam-sort-buffer-size=1G \
--bulk-insert-buffer-size=256M --max-allowed-packet=256M"
  "$checkout/scripts/testdb.sh" start "$dir/db"
  # Whatever fails from here on leaves no server running.
  trap '"$checkout/scripts/testdb.sh" stop "$dir/db"' EXIT
  local NUV_TEST_DB_HOST NUV_TEST_DB_PORT NUV_TEST_DB_USER NUV_TEST_DB_PASSWORD
  # shellcheck disable=SC1091
  . "$dir/db/client.env"
  local ams_password
  ams_password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  rm -f "$dir/universe.env"
  local source=(--universe "$checkout/testdata/universe/universe.json" --data "$dir" --ews "$dir/USPS.EWS")
  if [[ "$scale" != bundled ]]; then
    source=(--scale "$scale" --seed "${NUV_UNIVERSE_SEED:-1}" --places "${NUV_PLACES:-$checkout/../shared/data}"
            --out "$dir" --jobs "$(nproc)")
    [[ -n "${NUV_UNIVERSE_STATES:-}" ]] && source+=(--states "$NUV_UNIVERSE_STATES")
  fi
  NUV_REFGEN_PASSWORD="$NUV_TEST_DB_PASSWORD" NUV_AMS_USER="$ams_user" NUV_AMS_PASSWORD="$ams_password" \
    "$refgen" "${source[@]}" --database "$database" \
    --host "$NUV_TEST_DB_HOST" --port "$NUV_TEST_DB_PORT" --user "$NUV_TEST_DB_USER" --account

  mkdir -p "$dir/cfg"
  cat >"$dir/cfg/config.svc" <<CFG
# The private test universe of scripts/universe.sh: its data folders, every
# service enabled (SuiteLink is always on) and every file kept in memory.
# The AMS-II database is on SVC_HOST at the port of NUV_UNIVERSE_HOST
# (universe.env).
SVC_HOST=$NUV_TEST_DB_HOST
SVC_ENABLE=EWS,LOT,RDI,LAX,PRC
Z4_DPV_CACHE=7
LOAD_KEYS=0
ZP4_PATH=$(config_path zip4)
DPV_PATH=$(config_path dpv)
LAX_PATH=$(config_path lacslink)
LOT_PATH=$(config_path elot)
CFG

  (
    umask 077
    cat >"$dir/universe.env" <<ENV
NUV_ROOT=$dir
NUV_AMS_USER=$ams_user
NUV_AMS_PASSWORD=$ams_password
NUV_AMS_DATABASE=$database
NUV_UNIVERSE_HOST=$NUV_TEST_DB_HOST:$NUV_TEST_DB_PORT
ENV
  )
  chmod 600 "$dir/universe.env"
  trap - EXIT
  echo "universe: $database on $NUV_TEST_DB_HOST:$NUV_TEST_DB_PORT, settings in $dir/universe.env"
}

stop_universe() {
  "$checkout/scripts/testdb.sh" stop "$dir/db"
  rm -f "$dir/universe.env"
}

scale=${NUV_UNIVERSE_SCALE:-bundled}
case "$scale" in
  bundled | small | state | national) ;;
  *) echo "universe: NUV_UNIVERSE_SCALE is bundled, small, state or national, not $scale" >&2; exit 2 ;;
esac
case "$action" in
  start)
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    start_universe
    ;;
  stop)
    [[ -d "$dir" ]] || exit 0
    dir=$(cd "$dir" && pwd)
    stop_universe
    ;;
  *) usage ;;
esac
