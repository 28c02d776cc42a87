#!/usr/bin/env bash
# A small list certified through nuvdiag certify against nuvsvcd on a
# private copy of the test universe: every record comes back in the output
# list and the run writes ps3553.dat with one count per record. (The coded
# results themselves are the engine's; its own tests check them.)
# Usage: list_certify_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$2
checkout=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=../scripts/universe_server.sh
. "$checkout/scripts/universe_server.sh"
start_universe_server ""

list=$work/list
mkdir -p "$list"
write_list_description "$list/desc.ztd"
record() { printf '%-5s%-30s%-20s%-2s%-5s%-20s\r\n' "$1" "$2" "$3" "$4" "$5" ""; }
{
  record 00001 "50 W 34TH ST" "NEW YORK" NY 10001
  record 00002 "350 5TH AVE" "NEW YORK" NY 10001
  record 00003 "1 NOWHERE LN" "NEW YORK" NY 10001
} >"$list/in.txt"

fail=0
result=$(cd "$list" && "$build/tools/nuvdiag/nuvdiag" certify "127.0.0.1:$port" desc.ztd in.txt out.txt)
[[ "$result" == "rc=0" ]] || { echo "FAIL: certify printed [$result]"; fail=1; }
lines=$(grep -c $'\r$' "$list/out.txt" || true)
[[ "$lines" == 3 ]] || { echo "FAIL: $lines output records, expected 3"; cat "$list/out.txt.ztx" || true; fail=1; }
cnt=$(cut -d: -f1 "$list/ps3553.dat" 2>/dev/null || true)
[[ "$cnt" == 3 ]] || { echo "FAIL: ps3553.dat CNT [$cnt], expected 3"; fail=1; }
version=$("$build/tools/nuvdiag/nuvdiag" amsiiversion "127.0.0.1:$port")
[[ "$version" =~ ^rc=0\ version=[0-9]{4}$ ]] || { echo "FAIL: amsiiversion printed [$version]"; fail=1; }
((fail == 0)) && echo "a small list is certified against nuvsvcd: 3 records out, ps3553.dat CNT 3"
exit $fail
