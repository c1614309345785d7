#!/usr/bin/env bash
# The deeper planted race (deep_race.cmake), which only an order with three preemptions shows: the
# shipping plug-in passes every order with at most three; the racy one passes the default order, a
# thousand seeds of --schedules and every order with at most two preemptions, and fails with three,
# naming the order; --order replays that order with the same exit code and sentence, the same trace
# each time.
# Usage: deep_race.sh SCENARIO SHIPPING-SIMULATOR... -- RACY-SIMULATOR...
set -u
source "$(dirname "${BASH_SOURCE[0]}")/racy_runs.sh" "$@"
late="the plug-in made 1 request of the driver after BdaExt_DestroyInstance returned"

# passes NAME K SIMULATOR... : --schedules all --preemptions K passes with its one line.
passes() {
  local name=$1 k=$2
  shift 2
  run "$name" "$@" --schedules all --preemptions "$k" "$scenario"
  local line pattern
  line=$(tail -n 1 "$dir/$name.txt")
  pattern="^schedules: $scenario: every order with at most $k preemptions?: [0-9]+ orders? \([0-9]+ pruned as equivalent\), all pass$"
  [[ $status == 0 && $line =~ $pattern ]] || fail "$name: --preemptions $k: exit $status, last line: $line"
}

passes shipping 3 "${shipping[@]}"

run default "${racy[@]}" "$scenario"
[[ $status == 0 ]] || fail "the racy plug-in fails in the default order already (exit $status)"

runs=1000
run sampled "${racy[@]}" --schedules $runs "$scenario"
line=$(tail -n 1 "$dir/sampled.txt")
[[ $status == 0 && $line =~ ^schedules:\ $scenario:\ $runs\ runs,\ [0-9]+\ distinct\ orders?,\ seeds\ 1\.\.$runs$ ]] ||
  fail "$runs seeds of --schedules no longer miss the race: exit $status, last line: $line, said: $said"

passes racy-two 2 "${racy[@]}"

run search "${racy[@]}" --schedules all --preemptions 3 "$scenario"
pattern="^bdaext-sim: $scenario: the order ([0-9:,]+) \(3 preemptions, the fewest of any failing order\) fails: (.+); replay it with --order ([0-9:,]+)$"
order=
if [[ $status != 3 || ! $said =~ $pattern || ${BASH_REMATCH[1]} != "${BASH_REMATCH[3]}" || ${BASH_REMATCH[2]} != "$late" ]]; then
  fail "--preemptions 3: exit $status, said: $said"
else
  order=${BASH_REMATCH[1]}
  echo "found: $said"
  run replay "${racy[@]}" --order "$order" "$scenario"
  [[ $status == 3 && $said == "bdaext-sim: $scenario: $late" ]] || fail "--order $order: exit $status, said: $said"
  grep -qF "error $late" "$dir/replay.txt" || fail "the trace of --order $order does not hold \"$late\""
  run again "${racy[@]}" --order "$order" "$scenario"
  cmp -s "$dir/replay.txt" "$dir/again.txt" || fail "two replays of --order $order differ"
fi

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "the deep race: missed by $runs seeds and by every order with two preemptions, found with three ($order) and replayed"
