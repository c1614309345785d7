#!/usr/bin/env bash
# What --schedules all costs and saves: every example and committed scenario explored at K = 1, 2, 3
# preemptions natively on one core (CPU 3, `taskset -c 3`), and at K = 2 by the Windows build under
# wine on the same core. Prints, per build, scenario and K, the orders run, those pruned as equivalent,
# their sum (the orders with at most K preemptions: what an exploration without the pruning runs in
# its last round), the runs made (every round, duplicates included) and the median wall time of RUNS
# invocations (default 3), each with its one JSON line read for the figures.
# Usage: bench/sim_orders_bench.sh [RUNS]   (from the source tree, with build/native and build/windows built)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
scenarios=(examples/*.json tests/sim/scenarios/*.json tests/sim/racy/*.json)
out=$(mktemp)
trap 'rm -f "$out"' EXIT

source bench/median_seconds.sh

native=(taskset -c 3 build/native/tools/sim/bdaext-sim)
windows=(taskset -c 3 env WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/bdaext/wineprefix" WINEDEBUG=-all DISPLAY=
         WINEDLLOVERRIDES=ksproxy.ax=n wine build/windows/tools/sim/bdaext-sim.exe)

# field NAME: the number NAME holds in the JSON line in $out.
field() { tr -d '\r' <"$out" | tail -n 1 | sed -n "s/.*\"$1\":\([0-9]*\).*/\1/p"; }

printf '%-8s %-40s %2s %8s %8s %10s %8s %10s\n' build scenario K orders pruned "no pruning" runs "wall (s)"
for build in native windows; do
  declare -n command=$build
  budgets=(1 2 3)
  [[ $build == windows ]] && budgets=(2) && "${command[@]}" --version >/dev/null  # wine starts its server
  for scenario in "${scenarios[@]}"; do
    for k in "${budgets[@]}"; do
      if ! wall=$(median_seconds "$runs" "$out" "${command[@]}" --json --schedules all --preemptions "$k" "$scenario"); then
        printf '%-8s %-40s %2d  fails: %s\n' "$build" "$(basename "$scenario")" "$k" "$(tr -d '\r' <"$out" | tail -n 1)"
        continue
      fi
      orders=$(field orders)
      pruned=$(field pruned)
      printf '%-8s %-40s %2d %8d %8d %10d %8d %10.3f\n' "$build" "$(basename "$scenario")" "$k" "$orders" "$pruned" \
        $((orders + pruned)) "$(field runs)" "$wall"
    done
  done
done
