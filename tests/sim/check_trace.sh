#!/bin/sh
# Runs the simulator on a scenario, which must exit 0, and compares its trace with the expected one,
# byte for byte, times and idle polls included (simulated time makes them the same on every run and in
# both builds); only the line naming where the plug-in came from differs between the builds, and is
# cut to its verb.
# Usage: check_trace.sh SCENARIO EXPECTED SIMULATOR [ARGS...]
# With BDAEXT_SIM_UPDATE=1 the expected trace is rewritten instead. With BDAEXT_SIM_MASK_TIMING=1 (a
# run with --real-time, on the machine's clock) what depends on the machine's timing is masked on both
# sides: the times, the idle polls and their count.
set -eu
scenario=$1
expected=$2
shift 2

mask() {
  if [ "${BDAEXT_SIM_MASK_TIMING:-0}" = 1 ]; then
    sed -E -e 's/^\[ *[0-9]+\.[0-9] ms\]/[T]/' -e '/ -> no key /d' -e 's/^remote polls: [0-9]+/remote polls: #/'
  else
    cat
  fi
}

# The run must end with exit code 0 (the scenario ran, every reference given back): its output is
# taken from a file, so that the status is not lost in a pipe.
output=$(mktemp)
want=$(mktemp)
trap 'rm -f "$output" "$want"' EXIT
if ! "$@" "$scenario" >"$output"; then
  echo "FAIL: $(basename "$scenario"): the simulator did not exit with 0"
  exit 1
fi
actual=$(tr -d '\r' <"$output" | sed -E -e 's/^(\[ *[0-9]+\.[0-9] ms\] host +load).*/\1/' | mask)

if [ "${BDAEXT_SIM_UPDATE:-0}" = 1 ]; then
  printf '%s\n' "$actual" >"$expected"
  echo "updated $expected"
  exit 0
fi
mask <"$expected" >"$want"
printf '%s\n' "$actual" | diff -u "$want" - && echo "trace of $(basename "$scenario") as expected"
