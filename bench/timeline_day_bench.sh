#!/usr/bin/env bash
# The timeline page of a key held all day (tests/page/held-day.json: 864,000 polls, a command handed
# over at nearly each): bdaext-sim --timeline, the trace written to a file. Prints the run's peak
# memory (the whole process: trace, run and page) and wall time, without the page and with it, the
# trace's and the page's sizes, and how long Chromium takes to open the page and to zoom and pan it
# (bench/open_page.py, up to LIMIT seconds), against the targets.
# Usage: bench/timeline_day_bench.sh [SIMULATOR [LIMIT_S]]
#        (from the source tree; default build/native/tools/sim/bdaext-sim and 300 s)
set -euo pipefail
cd "$(dirname "$0")/.."
simulator=${1:-build/native/tools/sim/bdaext-sim}
limit=${2:-300}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
scenario=tests/page/held-day.json

measure() {  # LABEL ARGS...: peak memory and wall time of one run
  local label=$1
  shift
  /usr/bin/time -f '%M %e' -o "$dir/time" "$simulator" "$@" "$scenario" >"$dir/trace.txt"
  read -r kb seconds <"$dir/time"
  printf '%-12s %10.0f MB %8.1f s\n' "$label" "$((kb / 1024))" "$seconds"
}
printf '%-12s %13s %10s\n' run "peak memory" wall
measure "no page"
measure "--timeline" --timeline "$dir/day.html"
printf 'trace: %d bytes; page: %d bytes\n' "$(stat -c %s "$dir/trace.txt")" "$(stat -c %s "$dir/day.html")"
/usr/bin/python3 bench/open_page.py "$dir/day.html" "$limit"
echo "targets: --timeline in under 1.5 GB; a page of at most 60 MB that opens in the browser"
