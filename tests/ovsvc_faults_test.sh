#!/usr/bin/env bash
# ovsvc through two nuvsvcd servers on a private copy of the test universe
# (loopback only), a 40-block list coded ten times, each time with kill -9
# of one server at a moment picked at random (the seed is printed; set
# NUV_FAULT_SEED to repeat a run), among them the moment when the server of
# three connections codes one of the last blocks while its other workers
# are idle; the server killed is started again before the next run. Then
# one run with a server stopped (SIGSTOP) while it holds blocks, past a
# short block deadline. Every run must end "-done-" with exit status 0 and
# the coded list of the fault-free run, byte for byte (so every record
# exactly once, in input order). Each run is bounded by `timeout`. Prints
# the time of each run. NUV_FAULT_RUNS sets the number of runs with a kill.
# Usage: ovsvc_faults_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$2
checkout=$(cd "$(dirname "$0")/.." && pwd)
runs=${NUV_FAULT_RUNS:-10}
blocks=40
run_limit=240  # seconds a run may take at most (a 2-core CI machine under the sanitizers)

# shellcheck source=../scripts/universe_server.sh
. "$checkout/scripts/universe_server.sh"
# Burst connections are granted from the persistent slots.
start_universe_server $'PERS_THREADS=4\n'

# Server 1 is the one start_universe_server started; server 2 runs on the
# same universe on a port of its own. pids[N] and ports[N] name them.
declare -a pids ports configs
pids[1]=$server_pid
ports[1]=$port
configs[1]=$config
ports[2]=$(python3 "$checkout/tests/support/free_port.py")
configs[2]=$work/config2.svc
sed "s/^SVC_PORT=.*/SVC_PORT=${ports[2]}/" "$config" >"${configs[2]}"
stop_all() {
  for n in 1 2; do
    if [[ -n "${pids[n]:-}" ]]; then
      kill -CONT "${pids[n]}" 2>/dev/null || true
      kill -TERM "${pids[n]}" 2>/dev/null || true
      wait "${pids[n]}" 2>/dev/null || true
    fi
  done
  server_pid=
  stop_universe_server
}
trap stop_all EXIT

# Starts server N (again) and waits until it answers ping.
start_server() {
  local n=$1
  "$build/deliverables/nuvsvcd" "${configs[n]}" >>"$work/nuvsvcd$n.out" 2>&1 &
  pids[n]=$!
  until [[ "$(python3 "$checkout/tests/support/svc_request.py" 127.0.0.1 "${ports[n]}" '<cmd=ping>' 2>/dev/null ||
          true)" == "<SOCKET>" ]]; do
    if ! kill -0 "${pids[n]}" 2>/dev/null; then
      echo "nuvsvcd $n ended at start:" >&2
      cat "$work/nuvsvcd$n.out" >&2
      exit 1
    fi
    sleep 0.1
  done
}
start_server 2

root=$work/ovroot
mkdir -p "$root/cfg" "$root/log" "$root/run"
printf 'OV_HOST=127.0.0.1\nOV_PORT=1\n' >"$root/cfg/config.svc"

# KEY, PERSON, COMPANY, ADDRESS 1, ADDRESS 2, LAST LINE (the built-in
# description), filling 40 blocks of 512 records: every 16th an address
# (four the universe codes, one it does not), the others a name alone,
# which the server answers at once, so that a run stays short.
list=$work/list.csv
kinds=('JOHN DOE,,50 W 34TH ST,,NEW YORK NY 10001' ',"SMITH & SONS",500 CONGRESS AVE,,AUSTIN TX 78701'
       ',,250 PARK AVE S,,NEW YORK NY 10002' 'JANE ROE,,100 COURT ST,,BROOKLYN NY 11201'
       ',,1 NOWHERE LN,,NEW YORK NY 10001')
for ((i = 0; i < blocks * 512; i++)); do
  if ((i % 16 == 0)); then
    printf 'K%d,%s\n' "$i" "${kinds[i / 16 % 5]}"
  else
    printf 'K%d,PERSON %d,,,,\n' "$i" "$i"
  fi
done >"$list"

servers=":127.0.0.1:${ports[1]}:1,127.0.0.1:${ports[2]}:3"
# Runs ovsvc into job folder $1; with $2 $3 $4 (server, moment, signal)
# sends the signal to that server at the moment, unless the run has ended
# by then: a number of milliseconds after the start, or "bN" once N blocks
# are merged. Sets $run_status, $run_seconds (in ms), $run_last (the last
# pipe message) and $acted (1 when the signal went out).
run_ovsvc() {
  local job=$1 victim=${2:-} moment=${3:-} sig=${4:-KILL}
  local messages=$work/messages started
  rm -rf "$job"
  : >"$messages"
  started=$(date +%s%N)
  env -u NUV_RUN NUV_ROOT="$root" timeout "$run_limit" "$build/tools/nuvdiag/nuvdiag" pipe orvalis -- \
    "$build/deliverables/ovsvc" -a 1 -o 7 -d '*' -i "$list" -j "$job" -s "$servers" -t 4 >"$messages" &
  local runner=$!
  acted=0
  if [[ "$moment" == b* ]]; then
    while kill -0 "$runner" 2>/dev/null && (($(grep -cx '[0-9]*' "$messages" || true) < ${moment#b})); do
      sleep 0.02
    done
  elif [[ -n "$moment" ]]; then
    sleep "$(printf '%d.%03d' $((moment / 1000)) $((moment % 1000)))"
  fi
  if [[ -n "$victim" ]]; then
    if kill -0 "$runner" 2>/dev/null && ! grep -q -- '^-done-' "$messages"; then
      kill -"$sig" "${pids[victim]}"
      acted=1
    fi
  fi
  { wait "$runner" && run_status=0 || run_status=$?; } 2>/dev/null
  run_seconds=$(( ($(date +%s%N) - started) / 1000000 ))
  run_last=$(tail -n 1 "$messages")
}

fail=0
# The first run warms both servers; the second gives the fault-free list
# and time.
run_ovsvc "$work/clean"
run_ovsvc "$work/clean"
[[ "$run_status" == 0 && "$run_last" == "-done-" ]] || {
  echo "FAIL: the fault-free run ended with status $run_status and [$run_last]"
  cat "$work/clean/ovsvc.log" 2>/dev/null || true
  exit 1
}
lines=$(wc -l <"$work/clean/a_list.csv")
((lines == blocks * 512)) || { echo "FAIL: the fault-free run coded $lines records"; exit 1; }
clean_ms=$run_seconds
echo "fault-free run: $blocks blocks in $clean_ms ms"

# The moments: a random point in the first half of the fastest run seen
# so far (the fault-free one, or a later one whose kill came too late: the
# runs speed up as the rest of the suite ends and the load falls); the
# first two runs once 36 blocks are merged, when the server of three
# connections codes one of the last blocks while others of its workers are
# idle.
seed=${NUV_FAULT_SEED:-$(date +%s)}
echo "kill moments from seed $seed"
RANDOM=$seed
killed=0
pace_ms=$clean_ms
for ((run = 1; run <= runs; run++)); do
  if ((run <= 2)); then
    victim=2 moment=b$((blocks - 4))
  else
    victim=$((RANDOM % 2 + 1)) moment=$((pace_ms * (5 + RANDOM % 45) / 100))
  fi
  run_ovsvc "$work/job$run" "$victim" "$moment"
  down=no
  grep -q "SERVER DOWN 127.0.0.1:${ports[victim]}" "$work/job$run/ovsvc.log" 2>/dev/null && down=yes
  echo "run $run: kill -9 of server $victim at $moment (sent: $acted, seen down: $down): $run_last in $run_seconds ms"
  if [[ "$run_status" != 0 || "$run_last" != "-done-" ]]; then
    echo "FAIL: run $run ended with status $run_status and [$run_last]"
    grep -E "ERROR|Toxic|SERVER|abort" "$work/job$run/ovsvc.log" | head -n 20 || true
    fail=1
  elif ! cmp -s "$work/clean/a_list.csv" "$work/job$run/a_list.csv"; then
    echo "FAIL: run $run coded $(wc -l <"$work/job$run/a_list.csv") lines unlike the fault-free run"
    fail=1
  fi
  ((acted == 0 && run_seconds < pace_ms)) && pace_ms=$run_seconds
  if ((acted == 1)); then
    killed=$((killed + 1))
    { wait "${pids[victim]}" || true; } 2>/dev/null
    start_server "$victim"
  fi
done
# A kill that came after the end of its run tests nothing: most must come
# while the run is under way.
((killed * 10 >= runs * 8)) || { echo "FAIL: only $killed of $runs kills came while the run was under way"; fail=1; }

# Server 2 stopped while it holds blocks: they go to server 1 after the
# block deadline.
export NUV_OVSVC_BLOCK_SECONDS=5
run_ovsvc "$work/stopped" 2 $((clean_ms / 4)) STOP
kill -CONT "${pids[2]}" 2>/dev/null || true
echo "server 2 stopped at $((clean_ms / 4)) ms (sent: $acted), block deadline 5 s: $run_last in $run_seconds ms"
if [[ "$run_status" != 0 || "$run_last" != "-done-" ]] || ! cmp -s "$work/clean/a_list.csv" "$work/stopped/a_list.csv"; then
  echo "FAIL: the run with a stopped server ended with status $run_status and [$run_last]"
  fail=1
fi
((fail == 0)) && echo "$runs runs with a server killed and one with a server stopped: every one -done- with the fault-free coded list"
exit $fail
