#!/usr/bin/env bash
# The simulator's cost in simulated time: bdaext-sim --check on recordings of a pin-road tuner made by
# bench/recordings/make_recording.py (30 s with 10 key presses and 3 DiSEqC commands, 10 minutes with
# 170 and 17, one hour with 1,000 and 100), natively and by the Windows build under wine. Prints, per
# build and recording, the median wall time of RUNS runs (default 5), the time per simulated second
# and per event (each poll, command and host call the replay goes through), and the targets.
# Usage: bench/sim_check_bench.sh [RUNS]   (from the source tree, with build/native and build/windows built)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

make_recording() {  # NAME SECONDS KEYS COMMANDS
  python3 bench/recordings/make_recording.py "$2" "$3" "$4" >"$dir/$1.json"
}
make_recording 30s 30 10 3
make_recording 10min 600 170 17
make_recording 1h 3600 1000 100

# Events the replay goes through: every recorded event, idle polls counted one by one.
events() {
  python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); print(sum(e.get("times", 1) for e in d["recorded"]["events"]))' "$1"
}

# The median of RUNS wall times, the trace written to a file as a user's would be (the trace to
# /dev/null against a file: bench/sim_output_bench.sh).
source bench/median_seconds.sh

native=(build/native/tools/sim/bdaext-sim)
windows=(env WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/bdaext/wineprefix" WINEDEBUG=-all DISPLAY=
         WINEDLLOVERRIDES=ksproxy.ax=n wine build/windows/tools/sim/bdaext-sim.exe)
printf '%-8s %-6s %8s %10s %12s %14s %14s\n' build file seconds events "wall (s)" "per sim. s (µs)" "per event (µs)"
for build in native windows; do
  declare -n command=$build
  for name in 30s 10min 1h; do
    file=$dir/$name.json
    "${command[@]}" --check "$file" >"$dir/trace.txt"  # once unmeasured: wine starts its server, the file is cached
    simulated=$(python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); print(max(e["time"] for e in d["recorded"]["events"]) / 1000)' "$file")
    count=$(events "$file")
    wall=$(median_seconds "$runs" "$dir/trace.txt" "${command[@]}" --check "$file")
    awk -v b="$build" -v n="$name" -v s="$simulated" -v c="$count" -v w="$wall" \
      'BEGIN { printf "%-8s %-6s %8.1f %10d %12.3f %14.1f %14.2f\n", b, n, s, c, w, w * 1e6 / s, w * 1e6 / c }'
  done
done
echo "targets: 30 s in under 0.2 s natively; the hour in under 2 s natively and under 10 s under wine"
