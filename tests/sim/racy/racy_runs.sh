# What the racy plug-ins' tests share, sourced by each with its arguments, SCENARIO
# SHIPPING-SIMULATOR... -- RACY-SIMULATOR...: those in `scenario`, `shipping` and `racy`; a folder for
# the runs' outputs, removed at the end; `fail`, which counts a failure with what the simulator said;
# and `run`.
scenario=$1
shift
shipping=()
while [[ $1 != -- ]]; do
  shipping+=("$1")
  shift
done
shift
racy=("$@")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

fail() {
  echo "FAIL: $1"
  echo "  stderr: $(tr -d '\r' <"$dir/err")"
  failures=$((failures + 1))
}

# run NAME SIMULATOR... : stdout to NAME.out and, without carriage returns, to NAME.txt; stderr to err;
# the exit code into `status`, the last line of stderr into `said`.
run() {
  local name=$1
  shift
  "$@" >"$dir/$name.out" 2>"$dir/err" </dev/null
  status=$?
  tr -d '\r' <"$dir/$name.out" >"$dir/$name.txt"
  said=$(tr -d '\r' <"$dir/err" | tail -n 1)
}
