#!/usr/bin/env bash
# --schedules all against the planted race (racy.cmake): the shipping plug-in passes every order with
# at most two preemptions; the racy one passes every order with one, fails with two (the fewest it
# needs: the worker let in between the host's setting of the stop event and its look at the worker's
# frame, then the host let back before the worker's last request), in a sentence naming the order;
# --order replays that order with the same code and sentence, its trace and page the same on every
# replay, byte for byte.
# Usage: every_order_race.sh SCENARIO SHIPPING-SIMULATOR... -- RACY-SIMULATOR...
set -u
source "$(dirname "${BASH_SOURCE[0]}")/racy_runs.sh" "$@"

every="^schedules: $scenario: every order with at most PREEMPTIONS: [0-9]+ orders? \([0-9]+ pruned as equivalent\), all pass$"

run shipping "${shipping[@]}" --schedules all "$scenario"
[[ $status == 0 && $(cat "$dir/shipping.txt") =~ ${every/PREEMPTIONS/2 preemptions} ]] ||
  fail "the shipping plug-in, every order: exit $status, said: $(cat "$dir/shipping.txt")"

run one "${racy[@]}" --schedules all --preemptions 1 "$scenario"
[[ $status == 0 && $(cat "$dir/one.txt") =~ ${every/PREEMPTIONS/1 preemption} ]] ||
  fail "the racy plug-in, every order with one preemption: exit $status, said: $(cat "$dir/one.txt")"

what="the plug-in made 1 request of the driver after BdaExt_DestroyInstance returned"
run search "${racy[@]}" --schedules all "$scenario"
said=$(tr -d '\r' <"$dir/err" | tail -n 1)
pattern="^bdaext-sim: $scenario: the order ([0-9:,]+) \(2 preemptions, the fewest of any failing order\) fails: (.+); replay it with --order ([0-9:,]+)$"
if [[ $status != 3 || ! $said =~ $pattern || ${BASH_REMATCH[1]} != "${BASH_REMATCH[3]}" || ${BASH_REMATCH[2]} != "$what" ]]; then
  fail "the racy plug-in, every order: exit $status, said: $said"
else
  order=${BASH_REMATCH[1]}
  [[ ! -s $dir/search.txt ]] || fail "--schedules all wrote a trace: $(head -n 3 "$dir/search.txt")"
  for format in text json; do
    flags=(--order "$order" --timeline "$dir/$format-1.html")
    [[ $format == json ]] && flags+=(--json)
    run "$format-1" "${racy[@]}" "${flags[@]}" "$scenario"
    [[ $status == 3 && $(tr -d '\r' <"$dir/err") == "bdaext-sim: $scenario: $what" ]] ||
      fail "--order $order ($format): exit $status"
    # (The JSON trace's error event holds no sentence: the one on stderr is its words.)
    mark=$what
    [[ $format == json ]] && mark='"event":"error"'
    grep -qF "$mark" "$dir/$format-1.txt" || fail "the trace of --order $order ($format) does not hold $mark"
    [[ -s $dir/$format-1.html ]] || fail "--order $order ($format) drew no page"
    flags[3]=$dir/$format-2.html
    run "$format-2" "${racy[@]}" "${flags[@]}" "$scenario"
    cmp -s "$dir/$format-1.txt" "$dir/$format-2.txt" || fail "two replays of --order $order ($format) trace otherwise"
    cmp -s "$dir/$format-1.html" "$dir/$format-2.html" || fail "two replays of --order $order ($format) draw otherwise"
  done
  # The default order of the same run passes: the order's choices are what fails.
  run default "${racy[@]}" --order default "$scenario"
  [[ $status == 0 ]] || fail "--order default: exit $status"
fi

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "the planted race: every order with 1 preemption passes, --order $order with 2 fails and replays"
