#!/usr/bin/env bash
# What a long input costs the simulator: the peak memory (max RSS) and the wall time of `bdaext-sim
# --check` of a day's recording (bench/recordings/make_recording.py 86400 24000 2400, 26.5 MB), and
# the wall time of a scenario of 25,000 and of 200,000 DiSEqC actions (bench/scenarios/make_actions.py),
# natively and by the Windows build under wine; with BEFORE, the same by another native simulator
# (an earlier release's build) beside them. Each wall time is the median of RUNS runs (default 3), the
# trace written to a file; the memory is the largest of those runs'. Prints the targets: the day
# checked in at most 3 times its size natively, 200,000 actions in at most 12 times the time of 25,000.
# Usage: bench/sim_costs_bench.sh [RUNS] [BEFORE]   (from the source tree, with build/native and
#        build/windows built; BEFORE: the path of another bdaext-sim, e.g. a 1.3.0 build's)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
before=${2:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

python3 bench/recordings/make_recording.py 86400 24000 2400 >"$dir/day.json"
python3 bench/scenarios/make_actions.py 25000 >"$dir/actions-25000.json"
python3 bench/scenarios/make_actions.py 200000 >"$dir/actions-200000.json"
day_bytes=$(stat -c %s "$dir/day.json")

# measure RUNS COMMAND...: "WALL RSS", the median wall time in seconds and the largest max RSS in
# bytes of RUNS runs, the trace written to a file.
measure() {
  local runs=$1
  shift
  local walls=() rss=0
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%e %M' -o "$dir/time.txt" "$@" >"$dir/trace.txt" 2>/dev/null || true
    read -r wall kb <"$dir/time.txt"
    walls+=("$wall")
    ((kb * 1024 > rss)) && rss=$((kb * 1024))
  done
  printf '%s %s\n' "$(printf '%s\n' "${walls[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')" "$rss"
}

native=(build/native/tools/sim/bdaext-sim)
windows=(env WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/bdaext/wineprefix" WINEDEBUG=-all DISPLAY=
         WINEDLLOVERRIDES=ksproxy.ax=n wine build/windows/tools/sim/bdaext-sim.exe)
builds=(native windows)
if [[ -n $before ]]; then
  before_sim=("$before")
  builds=(before_sim "${builds[@]}")
fi

printf '%-10s %-28s %10s %14s %10s\n' build input "wall (s)" "max RSS (MB)" "RSS/file"
for build in "${builds[@]}"; do
  declare -n command=$build
  "${command[@]}" --check "$dir/day.json" >"$dir/trace.txt" 2>&1 || true  # unmeasured: wine starts its server, the file is cached
  read -r wall rss < <(measure "$runs" "${command[@]}" --check "$dir/day.json")
  awk -v b="$build" -v w="$wall" -v r="$rss" -v f="$day_bytes" \
    'BEGIN { printf "%-10s %-28s %10.2f %14.1f %10.2f\n", b, "--check day (26.5 MB)", w, r / 1e6, r / f }'
  [[ $build == native ]] && native_rss=$rss
  for actions in 25000 200000; do
    read -r wall rss < <(measure "$runs" "${command[@]}" "$dir/actions-$actions.json")
    awk -v b="$build" -v n="$actions" -v w="$wall" -v r="$rss" \
      'BEGIN { printf "%-10s %-28s %10.2f %14.1f\n", b, n " DiSEqC actions", w, r / 1e6 }'
    eval "${build}_$actions=$wall"
  done
  awk -v b="$build" -v a="$(eval echo "\$${build}_25000")" -v c="$(eval echo "\$${build}_200000")" \
    'BEGIN { printf "%-10s 200,000 actions take %.1f times the time of 25,000\n", b, c / a }'
done
awk -v r="$native_rss" -v f="$day_bytes" -v a="$native_25000" -v c="$native_200000" 'BEGIN {
  printf "targets (native): the day in at most 3 times its size: %.2f (within %d); 200,000 actions in at most 12 times 25,000: %.1f (within %d)\n",
         r / f, r <= 3 * f, c / a, c <= 12 * a }'
