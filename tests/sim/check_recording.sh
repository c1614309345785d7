#!/bin/sh
# Replays a recording with --check. Without an expected sentence the replay must agree (exit 0);
# with one (an altered recording), --check must exit 4 with that sentence after "differs ".
# Usage: check_recording.sh RECORDING EXPECTED-SENTENCE-FILE|- SIMULATOR [ARGS...]
recording=$1
expected=$2
shift 2
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
"$@" --check "$recording" >/dev/null 2>"$errors"
status=$?
said=$(tr -d '\r' <"$errors")
if [ "$expected" = "-" ]; then
  if [ "$status" -ne 0 ]; then
    echo "FAIL: --check $recording: exit $status, expected 0: $said"
    exit 1
  fi
  exit 0
fi
want="bdaext-sim: $recording: the replay differs $(cat "$expected")"
if [ "$status" -ne 4 ] || [ "$said" != "$want" ]; then
  echo "FAIL: --check $recording"
  echo "  expected exit 4: $want"
  echo "  got exit $status:      $said"
  exit 1
fi
