#!/usr/bin/env bash
# --schedules against the planted race (racy.cmake): the shipping plug-in passes every order; the
# racy one passes the default order, fails under some seed with a sentence naming it, and --seed
# replays that run exactly, with the same exit code and the same trace each time.
# Usage: planted_race.sh SCENARIO SHIPPING-SIMULATOR... -- RACY-SIMULATOR...
set -u
source "$(dirname "${BASH_SOURCE[0]}")/racy_runs.sh" "$@"
runs=1000

run shipping "${shipping[@]}" --schedules $runs "$scenario"
line=$(tail -n 1 "$dir/shipping.txt")
if [[ $status != 0 || ! $line =~ ^schedules:\ $scenario:\ $runs\ runs,\ [0-9]+\ distinct\ orders?,\ seeds\ 1\.\.$runs$ ]]; then
  fail "the shipping plug-in under $runs orders: exit $status, last line: $line"
fi

run default "${racy[@]}" "$scenario"
[[ $status == 0 ]] || fail "the racy plug-in fails in the default order already (exit $status)"

run search "${racy[@]}" --schedules $runs "$scenario"
said=$(tr -d '\r' <"$dir/err" | tail -n 1)
pattern="^bdaext-sim: $scenario: seed ([0-9]+) \(run ([0-9]+) of $runs\) fails: (.+); replay it with --seed ([0-9]+)$"
if [[ $status == 0 || ! $said =~ $pattern || ${BASH_REMATCH[1]} != "${BASH_REMATCH[4]}" ]]; then
  fail "the racy plug-in under $runs orders: exit $status, said: $said"
else
  seed=${BASH_REMATCH[1]}
  what=${BASH_REMATCH[3]}
  code=$status
  echo "found: $said (exit $code)"
  run replay "${racy[@]}" --seed "$seed" "$scenario"
  [[ $status == "$code" ]] || fail "--seed $seed exits $status, the failing run $code"
  late="the plug-in made 1 request of the driver after BdaExt_DestroyInstance returned"
  [[ $what == "$late" && $code == 3 ]] || fail "the failure is not the late request (exit 3): $what (exit $code)"
  # The replay says it on stderr too, as every failing run does.
  [[ $(tr -d '\r' <"$dir/err" | tail -n 1) == "bdaext-sim: $scenario: $what" ]] ||
    fail "--seed $seed: stderr does not say \"$what\": $(tr -d '\r' <"$dir/err")"
  if ! grep -qF "error $what" "$dir/replay.txt"; then
    fail "the trace of --seed $seed does not hold \"$what\""
  fi
  run again "${racy[@]}" --seed "$seed" "$scenario"
  cmp -s "$dir/replay.txt" "$dir/again.txt" || fail "two replays of --seed $seed differ"
  # --seed with --schedules starts at that seed: its first run is the failing one.
  run first "${racy[@]}" --schedules 5 --seed "$seed" "$scenario"
  said=$(tr -d '\r' <"$dir/err" | tail -n 1)
  [[ $status == "$code" && $said == "bdaext-sim: $scenario: seed $seed (run 1 of 5) fails: $what; replay it with --seed $seed" ]] ||
    fail "--schedules 5 --seed $seed: exit $status, said: $said"
fi

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "the planted race: passed in the default order, found by --schedules $runs, replayed by --seed $seed"
