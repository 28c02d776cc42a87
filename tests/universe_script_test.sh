#!/usr/bin/env bash
# Checks scripts/universe.sh end to end: starts a private universe in DIR,
# opens all of its reference data with nuvdiag through the settings the
# script wrote, then stops it and checks that the server is gone.
#
#   tests/universe_script_test.sh BUILD DIR
set -euo pipefail

build=${1:?usage: universe_script_test.sh BUILD DIR}
dir=${2:?usage: universe_script_test.sh BUILD DIR}
script="$(cd "$(dirname "$0")/.." && pwd)/scripts/universe.sh"

fail() {
  echo "universe_script_test: $*" >&2
  exit 1
}

trap '"$script" stop "$dir"' EXIT
NUV_BUILD_DIR="$build" "$script" start "$dir"

mode=$(stat -c %a "$dir/universe.env")
[[ "$mode" == 600 ]] || fail "universe.env has mode $mode, not 600"
set -a
# shellcheck disable=SC1091
. "$dir/universe.env"
set +a
[[ "$NUV_ROOT" == "$(cd "$dir" && pwd)" ]] || fail "NUV_ROOT is $NUV_ROOT"

out=$("$build/tools/nuvdiag/nuvdiag" open --host "$NUV_UNIVERSE_HOST" "$dir/cfg/config.svc" 2>"$dir/open.log") ||
  fail "nuvdiag open failed: $(cat "$dir/open.log")"
echo "$out"
# The open flags: AMS-II, DPV, eLOT, ZIP+4, LACSLink, SuiteLink and RDI.
[[ "$out" == 127$'\t'* ]] || fail "not every service opened: $out"
# EWS is enabled too: the account refgen set up has loaded the EWS file.
grep -q "EWS 3 records" "$dir/open.log" || fail "no EWS load in the log: $(cat "$dir/open.log")"

"$script" stop "$dir"
trap - EXIT
[[ ! -e "$dir/universe.env" ]] || fail "universe.env left after the stop"
if (exec 3<>"/dev/tcp/${NUV_UNIVERSE_HOST%:*}/${NUV_UNIVERSE_HOST##*:}") 2>/dev/null; then
  fail "the server still answers on $NUV_UNIVERSE_HOST after the stop"
fi
