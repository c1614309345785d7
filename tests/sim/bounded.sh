#!/bin/sh
# Runs the simulator with a bound: every scenario of the tests plays in a few seconds, so one that
# has not ended after BDAEXT_SIM_BOUND seconds (default 20) is stopped, with a sentence saying so,
# instead of holding its test until the test runner's limit. Usage: bounded.sh SIMULATOR [ARGS...]
bound=${BDAEXT_SIM_BOUND:-20}
timeout --foreground -k 5 "$bound" "$@"
status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "the simulator did not end within $bound s: a call into the plug-in never returned (destruction waits for the worker without a limit)" >&2
fi
exit "$status"
