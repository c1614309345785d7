# Sourced by the simulator's benchmark scripts.
# median_seconds RUNS OUT COMMAND...: the median of RUNS wall times in seconds of COMMAND, its standard
# output written to OUT each time.
median_seconds() {
  local runs=$1 out=$2
  shift 2
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" >"$out"
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}
