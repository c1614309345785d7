#!/usr/bin/env bash
# The cost of trying thread orders: bdaext-sim --schedules N on typical scenarios (a committed switch
# with repeats and a few seconds of polls, a USALS motor moved about, VOL+ held), natively and by the
# Windows build under wine. Prints, per build and scenario, the median wall time of RUNS invocations
# (default 3) and the runs per second (the default order's counting run included, as a user pays it).
# Usage: bench/sim_schedules_bench.sh [RUNS] [N]   (from the source tree, with build/native and build/windows built)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
schedules=${2:-1000}
scenarios=(examples/lnb-switch-pin-road.json examples/usals-pin-road.json examples/volume-held.json)

# The one line of --schedules is all it writes.
source bench/median_seconds.sh

native=(build/native/tools/sim/bdaext-sim)
windows=(env WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/bdaext/wineprefix" WINEDEBUG=-all DISPLAY=
         WINEDLLOVERRIDES=ksproxy.ax=n wine build/windows/tools/sim/bdaext-sim.exe)
printf '%-8s %-28s %8s %10s %12s\n' build scenario runs "wall (s)" "runs per s"
for build in native windows; do
  declare -n command=$build
  for scenario in "${scenarios[@]}"; do
    "${command[@]}" --schedules 10 "$scenario" >/dev/null  # once unmeasured: wine starts its server
    wall=$(median_seconds "$runs" /dev/null "${command[@]}" --schedules "$schedules" "$scenario")
    awk -v b="$build" -v s="$(basename "$scenario")" -v n="$schedules" -v w="$wall" \
      'BEGIN { printf "%-8s %-28s %8d %10.2f %12.0f\n", b, s, n, w, (n + 1) / w }'
  done
done
