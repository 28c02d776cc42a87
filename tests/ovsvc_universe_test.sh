#!/usr/bin/env bash
# A list coded by ovsvc through two nuvsvcd servers on a private copy
# of the test universe, started as the list library starts it (nuvdiag
# pipe): the run ends with "-done-" and exit status 0, every record is in
# a_list.csv in input order, and the addresses the universe knows come
# back coded to ZIP+4 (category 4 and up) with it in their last line. A
# quality-assurance run of the same list ends with its counts.
# Usage: ovsvc_universe_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$2
checkout=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=../scripts/universe_server.sh
. "$checkout/scripts/universe_server.sh"
# Burst connections are granted from the persistent slots.
start_universe_server $'PERS_THREADS=4\n'

# A second server on the same universe, on a port of its own.
port2=$(python3 "$checkout/tests/support/free_port.py")
config2=$work/config2.svc
sed "s/^SVC_PORT=.*/SVC_PORT=$port2/" "$config" >"$config2"
"$build/deliverables/nuvsvcd" "$config2" >"$work/nuvsvcd2.out" 2>&1 &
server2_pid=$!
trap 'kill -TERM "$server2_pid" 2>/dev/null; wait "$server2_pid" 2>/dev/null; stop_universe_server' EXIT
until [[ "$(python3 "$checkout/tests/support/svc_request.py" 127.0.0.1 "$port2" '<cmd=ping>' 2>/dev/null || true)" \
      == "<SOCKET>" ]]; do
  if ! kill -0 "$server2_pid" 2>/dev/null; then
    echo "second nuvsvcd ended at start:" >&2
    cat "$work/nuvsvcd2.out" >&2
    exit 1
  fi
  sleep 0.1
done

# ovsvc's own root: its configuration, log and pipe folders.
root=$work/ovroot
mkdir -p "$root/cfg" "$root/log" "$root/run"
printf 'OV_HOST=127.0.0.1\nOV_PORT=1\n' >"$root/cfg/config.svc"

# KEY, PERSON, COMPANY, ADDRESS 1, ADDRESS 2, LAST LINE (the built-in
# description), 210 times over, so that three blocks (512, 512, 26) share
# the servers; the expected ZIP+4 of each address, from
# testdata/universe/match_cases.tsv ("-": none).
list=$work/list.csv
for ((i = 0; i < 210; i++)); do
  printf 'K1-%d,JOHN DOE,,50 W 34TH ST,,NEW YORK NY 10001\n' "$i"
  printf 'K2-%d,,"SMITH & SONS",500 CONGRESS AVE,,AUSTIN TX 78701\n' "$i"
  printf 'K3-%d,,,250 PARK AVE S,,NEW YORK NY 10002\n' "$i"
  printf 'K4-%d,JANE ROE,,100 COURT ST,,BROOKLYN NY 11201\n' "$i"
  printf 'K5-%d,,,1 NOWHERE LN,,NEW YORK NY 10001\n' "$i"
done >"$list"
expected=(K1=10001-1001 K2=78701-7050 K3=10002-2001 K4=11201-3002 K5=-)

fail=0
set +e
messages=$(env -u NUV_RUN NUV_ROOT="$root" "$build/tools/nuvdiag/nuvdiag" pipe orvalis -- \
  "$build/deliverables/ovsvc" -a 1 -o 3 -d '*' -i "$list" -j "$work/job" \
  -s ":127.0.0.1:$port,127.0.0.1:$port2" -t 2)
status=$?
set -e
last=$(tail -n 1 <<<"$messages")
[[ "$status" == 0 && "$last" == "-done-" ]] || {
  echo "FAIL: ovsvc ended with status $status and [$last]"
  echo "$messages"
  cat "$work/job/ovsvc.log" 2>/dev/null || true
  fail=1
}

# Each record's line, checked by field: the key (field 0), the category
# (field 1), the company (field 3), the last line (field 6) and the routing
# code (field 7), which is built from the server's result text.
if ! python3 - "$work/job/a_list.csv" "${expected[@]}" <<'PY'; then
import csv, sys
path, addresses = sys.argv[1], [e.split("=", 1) for e in sys.argv[2:]]
expected = [(f"{key}-{i}", key, zip4) for i in range(210) for key, zip4 in addresses]
with open(path, newline="", encoding="latin-1") as f:
    rows = list(csv.reader(f))
ok = len(rows) == len(expected)
if not ok:
    print(f"FAIL: {len(rows)} lines in a_list.csv, expected {len(expected)}")
for row, (record_key, key, zip4) in zip(rows, expected):
    if row[0] != record_key:
        print(f"FAIL: key {row[0]} where {record_key} was expected")
        ok = False
    elif zip4 != "-" and not (row[6].endswith(zip4) and row[1][:1] in "45678"):
        print(f"FAIL: {key}: result [{row[1]}], last line [{row[6]}], expected ZIP+4 {zip4}")
        ok = False
    elif zip4 != "-" and not row[7].startswith(zip4.replace("-", "")):
        print(f"FAIL: {key}: routing code [{row[7]}] of result [{row[1]}], expected ZIP+4 {zip4}")
        ok = False
    elif key == "K2" and row[3] != "SMITH & SONS":
        print(f"FAIL: K2: company [{row[3]}], sent quoted, expected back without the quotes")
        ok = False
    elif zip4 == "-" and row[1][:1] not in "0123":
        print(f"FAIL: {key}: result [{row[1]}] for an address the universe does not have")
        ok = False
sys.exit(0 if ok else 1)
PY
  head -n 20 "$work/job/a_list.csv"
  fail=1
fi
[[ -s "$work/job/ps3553.dat" ]] || { echo "FAIL: no ps3553.dat"; fail=1; }

# A quality-assurance run of the same list: one sample block of 512
# records spread over the list (the first, then every other one or so),
# counted and not written. Its expected counts follow from the sample.
expected_qa=$(python3 - <<'PY'
count, n = 1050, 1048
chosen, error = [0], 1022 - n
for record in range(1, n):
    if len(chosen) >= 512:
        break
    if error < 0:
        error += 1022
    else:
        chosen.append(record)
        error += 1022 - 2 * n
kinds = [record % 5 for record in chosen]  # 0 to 4: K1 to K5
named = sum(k in (0, 1, 3) for k in kinds)
coded = sum(k != 4 for k in kinds)
print(f"QA cnt={len(chosen)} unq=5 nam={named} crt={coded} zp4={coded}")
PY
)
set +e
qa_messages=$(env -u NUV_RUN NUV_ROOT="$root" "$build/tools/nuvdiag/nuvdiag" pipe orvalis_qa -- \
  "$build/deliverables/ovsvc" -q -a 1 -d '*' -i "$list" -j "$work/qa" -s ":127.0.0.1:$port,127.0.0.1:$port2")
status=$?
set -e
qa_counts=$(grep '^QA ' <<<"$qa_messages" || true)
[[ "$status" == 0 && "$(tail -n 1 <<<"$qa_messages")" == "-done-" && "$qa_counts" == "$expected_qa" ]] || {
  echo "FAIL: QA run ended with status $status, counts [$qa_counts], expected [$expected_qa]"
  echo "$qa_messages"
  fail=1
}
[[ ! -e "$work/qa/a_list.csv" ]] || { echo "FAIL: the QA run wrote a_list.csv"; fail=1; }
((fail == 0)) && echo "1,050 records coded through two nuvsvcd servers: -done-, every record, the known ZIP+4; $qa_counts"
exit $fail
