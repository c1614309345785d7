#!/bin/sh
# --schedules all on a scenario that passes every order with at most two preemptions: exit 0 and the
# one line with the orders run and pruned that COUNTS gives for the scenario's name (the same in both
# builds: the orders are the simulation's, not the machine's), and the same figures as one JSON event.
# Usage: every_order.sh NAME SCENARIO COUNTS SIMULATOR [ARGS...]; COUNTS holds lines "NAME: M orders
# (P pruned as equivalent)".
set -u
name=$1
scenario=$2
counts=$3
shift 3
expected=$(sed -n "s/^$name: //p" "$counts")
if [ -z "$expected" ]; then
  echo "FAIL: $counts has no line for $name"
  exit 1
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" --schedules all "$scenario" >"$out" </dev/null
status=$?
line=$(tr -d '\r' <"$out")
want="schedules: $scenario: every order with at most 2 preemptions: $expected, all pass"
if [ "$status" != 0 ] || [ "$line" != "$want" ]; then
  echo "FAIL: exit $status, said: $line"
  echo "  expected: $want"
  exit 1
fi
orders=${expected%% order*}
pruned=$(echo "$expected" | sed -E 's/.*\(([0-9]+) pruned.*/\1/')
"$@" --json --schedules all "$scenario" >"$out" </dev/null
status=$?
line=$(tr -d '\r' <"$out")
if [ "$status" != 0 ] || ! echo "$line" | grep -Eqx "\{\"event\":\"schedules\",\"orders\":$orders,\"preemptions\":2,\"pruned\":$pruned,\"runs\":[0-9]+,\"schedules\":\"all\"\}"; then
  echo "FAIL: --json: exit $status, said: $line"
  exit 1
fi
echo "$name: every order with at most 2 preemptions: $expected"
