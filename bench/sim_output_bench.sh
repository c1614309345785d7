#!/usr/bin/env bash
# Where the Windows simulator's trace goes, under wine: bdaext-sim.exe --check of an hour's and a
# day's recording of a pin-road tuner (bench/recordings/make_recording.py: 1,000 key presses and 100
# DiSEqC commands an hour), the trace written to a file and to /dev/null (a character device, which
# the C runtime under wine writes at some 3 ms a line). Prints the median wall time of
# RUNS runs (default 3) of each, and their ratio; with BEFORE, the build folder of another version
# (such as a build of the release before), its simulator the same way, side by side.
# Usage: bench/sim_output_bench.sh [RUNS] [BEFORE]   (from the source tree, with build/windows built)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
before=${2:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 bench/recordings/make_recording.py 3600 1000 100 >"$dir/1h.json"
python3 bench/recordings/make_recording.py 86400 24000 2400 >"$dir/1d.json"
source bench/median_seconds.sh

wine_env=(env WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/bdaext/wineprefix" WINEDEBUG=-all DISPLAY=
          WINEDLLOVERRIDES=ksproxy.ax=n)
builds=(build/windows)
[[ -n $before ]] && builds=("$before" build/windows)
printf '%-40s %-4s %10s %15s %7s\n' build file "file (s)" "/dev/null (s)" ratio
for build in "${builds[@]}"; do
  sim=("${wine_env[@]}" wine "$build/tools/sim/bdaext-sim.exe")
  for name in 1h 1d; do
    file=$dir/$name.json
    "${sim[@]}" --check "$file" >"$dir/trace.txt"  # once unmeasured: wine starts its server, the file is cached
    to_file=$(median_seconds "$runs" "$dir/trace.txt" "${sim[@]}" --check "$file")
    to_null=$(median_seconds "$runs" /dev/null "${sim[@]}" --check "$file")
    awk -v b="$build" -v n="$name" -v f="$to_file" -v z="$to_null" \
      'BEGIN { printf "%-40s %-4s %10.2f %15.2f %7.2f\n", b, n, f, z, z / f }'
  done
done
echo "target: the trace to /dev/null in at most twice the time of the trace to a file"
