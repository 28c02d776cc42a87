#!/usr/bin/env bash
# The PS Form 3553 counts of the address server equal the list
# certification's own: a list of the test universe's match cases (coded,
# uncoded and CASS_STOP addresses alike) certified through nuvdiag certify
# against a fresh nuvsvcd on a private universe; then "<cmd=3553>" writes
# the server's merge file, whose 14 counts must be those of ps3553.dat.
# Usage: certified_counts_test.sh BUILD_DIR WORK_DIR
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
# Every match case of one delivery line and a "CITY ST ZIP" last line that
# fits the record.
python3 - "$checkout/testdata/universe/match_cases.tsv" >"$list/in.txt" <<'PY'
import re
import sys

records = []
for line in open(sys.argv[1], encoding="latin-1"):
    if line.startswith("#") or line.startswith("NAME\t"):
        continue
    fields = line.rstrip("\n").split("\t")
    parts = fields[1].split("::") if len(fields) > 1 else []
    if len(parts) != 2:
        continue
    last = re.fullmatch(r"(.{1,20}) ([A-Z]{2}) (\d{5})", parts[1])
    if last is None or len(parts[0]) > 30 or "\xff" in parts[0]:
        continue
    records.append((parts[0], last.group(1), last.group(2), last.group(3)))
for n, (dl, city, st, zip5) in enumerate(records, 1):
    sys.stdout.write("%05d%-30s%-20s%-2s%-5s%-20s\r\n" % (n, dl, city, st, zip5, ""))
PY
records=$(grep -c $'\r$' "$list/in.txt")

fail=0
((records >= 40)) || { echo "FAIL: only $records records in the list"; fail=1; }
result=$(cd "$list" && "$build/tools/nuvdiag/nuvdiag" certify "127.0.0.1:$port" desc.ztd in.txt out.txt)
[[ "$result" == "rc=0" ]] || { echo "FAIL: certify printed [$result]"; fail=1; }
reply=$(request 127.0.0.1 '<cmd=3553>')
[[ "$reply" == "<3553 merge file created>" ]] || { echo "FAIL: 3553 answered [$reply]"; fail=1; }
certified=$(cut -d: -f1-14 "$list/ps3553.dat" 2>/dev/null || true)
served=$(cut -d: -f1-14 "$work/universe"/ps3553_*.dat 2>/dev/null || true)
[[ "${certified%%:*}" == "$records" ]] || { echo "FAIL: certification CNT [${certified%%:*}], expected $records"; fail=1; }
[[ -n "$served" && "$served" == "$certified" ]] ||
  { echo "FAIL: server counts [$served], certification counts [$certified]"; fail=1; }
((fail == 0)) && echo "$records certified records: the server's counts equal the certification's ($served)"
exit $fail
