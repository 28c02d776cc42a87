#!/usr/bin/env bash
# A clean list (kind none) of the generated universe of small scale (the
# fixture "small_universe" in BUILD_DIR/testdb/small-1, database nuv_small)
# run through accuracy twice: in-process over the universe's configuration,
# and through nuvsvcd on it. Both runs must give the same result line for
# every record and the same report; the report must count no false ZIP+4
# and no failed record, and every miss must be one of the known engine
# faults below (empty this table as they are mended; then the clean list
# agrees 100.00% both ways).
# Then a hand-made list of five of its records, each changed to give one
# outcome column (right, wrong, uncoded, overcoded, either), runs in-process:
# each column must count exactly 1.
# Usage: clean_list_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$2
checkout=$(cd "$(dirname "$0")/../.." && pwd)
universe=$build/testdb/small-1
rm -rf "$work"
mkdir -p "$work"

# Known faults, as "outcome<TAB>pattern of the input", one a line: none
# at present, so the clean list agrees 100.00% both ways.
known_faults=''

set -a
# shellcheck disable=SC1091
. "$build/testdb/client.env"
set +a
export NUV_ROOT=$universe NUV_AMS_USER=$NUV_TEST_DB_USER NUV_AMS_PASSWORD=$NUV_TEST_DB_PASSWORD
export NUV_AMS_DATABASE=nuv_small NUV_AMS_HOST=$NUV_TEST_DB_HOST:$NUV_TEST_DB_PORT

"$build/tools/perturb/perturb" --truth "$universe/truth.tsv" --count 500 --seed 5 --mix clean \
  --list "$work/list.tsv" --expect "$work/expect.tsv" >/dev/null
run_accuracy() {
  local name=$1
  shift
  "$build/tools/accuracy/accuracy" --list "$work/list.tsv" --expect "$work/expect.tsv" "$@" \
    --results "$work/$name.results" --misses "$work/$name.misses" >"$work/$name.report"
}
run_accuracy inprocess --config "$universe/config.svc" --threads 2

port=$(python3 "$checkout/tests/support/free_port.py")
cp "$universe/config.svc" "$work/config.svc"
printf 'SVC_PORT=%s\nPOOL_THREADS=2\nPERS_THREADS=2\n' "$port" >>"$work/config.svc"
"$build/deliverables/nuvsvcd" "$work/config.svc" >"$work/nuvsvcd.out" 2>&1 &
server_pid=$!
trap 'kill -TERM "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true' EXIT
for _ in $(seq 600); do
  [[ "$(python3 "$checkout/tests/support/svc_request.py" 127.0.0.1 "$port" '<cmd=ping>' 2>/dev/null || true)" == "<SOCKET>" ]] && break
  kill -0 "$server_pid" 2>/dev/null || { echo "FAIL: nuvsvcd ended at start:"; cat "$work/nuvsvcd.out"; exit 1; }
  sleep 0.1
done
run_accuracy server --server "127.0.0.1:$port" --connections 2

fail=0
cat "$work/inprocess.report"
cmp -s "$work/inprocess.results" "$work/server.results" || {
  echo "FAIL: the result lines differ in-process and through the server:"
  diff "$work/inprocess.results" "$work/server.results" | head -20
  fail=1
}
without_time() { sed -E 's/ seconds [0-9.]+ addr_per_s [0-9]+$//' "$1"; }
[[ "$(without_time "$work/inprocess.report")" == "$(without_time "$work/server.report")" ]] || {
  echo "FAIL: the reports differ:"
  cat "$work/server.report"
  fail=1
}
first=$(head -1 "$work/inprocess.report")
[[ "$first" == "records 500 scored 500 "*" false_zip4 0 failed 0 "* ]] || { echo "FAIL: line 1 [$first]"; fail=1; }
# Every miss is a known fault.
while IFS=$'\t' read -r id outcome _ _ _ _ _ _ input _; do
  [[ "$id" == id ]] && continue
  known=0
  while IFS=$'\t' read -r fault pattern; do
    [[ "$outcome" == "$fault" && "$input" =~ $pattern ]] && known=1
  done <<<"$known_faults"
  ((known)) || { echo "FAIL: record $id $outcome: $input"; fail=1; }
done <"$work/inprocess.misses"
echo "known faults: $(($(wc -l <"$work/inprocess.misses") - 1)) of 500 records"

# One record per outcome column, from five records the clean list codes
# right: 2 expects another add-on, 3 names a street of no universe, 4 and 5
# expect no code and either.
head -6 "$work/list.tsv" | awk -F'\t' -v OFS='\t' 'NR == 4 { $4 = "1 QQZXQ ST" } { print }' >"$work/columns.list.tsv"
head -6 "$work/expect.tsv" | awk -F'\t' -v OFS='\t' '
  NR == 3 { $5 = ($5 == "9999" ? "9998" : "9999") }
  NR == 5 || NR == 6 { $3 = (NR == 5 ? "nocode" : "either"); $5 = ""; $6 = ""; $7 = "" }
  { print }' >"$work/columns.expect.tsv"
"$build/tools/accuracy/accuracy" --list "$work/columns.list.tsv" --expect "$work/columns.expect.tsv" \
  --config "$universe/config.svc" --threads 1 >"$work/columns.report"
all=$(grep '^all ' "$work/columns.report")
[[ "$all" == "all 5 1 1 1 1 1 "* ]] || { echo "FAIL: one record per column gave [$all]:"; cat "$work/columns.report"; fail=1; }
exit "$fail"
