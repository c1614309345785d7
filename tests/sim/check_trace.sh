#!/bin/sh
# Runs the simulator on a scenario, which must exit 0, and compares its trace with the expected one,
# with what depends on timing masked: timestamps, the idle remote polls (how many fall between two
# events varies) and their count in the summary, and the line naming where the plug-in came from.
# Usage: check_trace.sh SCENARIO EXPECTED SIMULATOR [ARGS...]
# With BDAEXT_SIM_UPDATE=1 the expected trace is rewritten instead.
set -eu
scenario=$1
expected=$2
shift 2

# The run must end with exit code 0 (the scenario ran, every reference given back): its output is
# taken from a file, so that the status is not lost in a pipe.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
if ! "$@" "$scenario" >"$output"; then
  echo "FAIL: $(basename "$scenario"): the simulator did not exit with 0"
  exit 1
fi
actual=$(tr -d '\r' <"$output" | sed -E \
  -e 's/^\[ *[0-9]+\.[0-9] ms\]/[T]/' \
  -e '/ -> no key /d' \
  -e 's/^remote polls: [0-9]+/remote polls: #/' \
  -e 's/^(\[T\] host +load).*/\1/')

if [ "${BDAEXT_SIM_UPDATE:-0}" = 1 ]; then
  printf '%s\n' "$actual" >"$expected"
  echo "updated $expected"
  exit 0
fi
printf '%s\n' "$actual" | diff -u "$expected" - && echo "trace of $(basename "$scenario") as expected"
