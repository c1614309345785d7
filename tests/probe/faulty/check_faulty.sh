#!/usr/bin/env bash
# The simulator's --check against a plug-in built with one fault (every repeat framed E0): on the
# probe's recording of a command with repeats, made with the shipping DLL, the shipping DLL agrees
# (exit 0) and the faulty one is caught at the first repeat (exit 4, the sentence naming it).
# Usage: check_faulty.sh SIMULATOR.EXE FAULTY.DLL RECORDING (run with the Wine tests' environment)
set -u
sim=$1
faulty=$2
recording=$3
failures=0
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

# One replay: its words on stderr into `said`, its exit status into `status`.
replay() {
  wine "$sim" --check "$@" >/dev/null 2>"$errors" </dev/null
  status=$?
  said=$(tr -d '\r' <"$errors")
}

replay "$recording"
if [[ $status != 0 ]]; then
  echo "FAIL: the shipping DLL does not agree with $recording: exit $status: $said"
  failures=$((failures + 1))
fi

replay --dll "$faulty" "$recording"
want="bdaext-sim: $recording: the replay differs at event [0-9]* (host stream, [0-9.]* ms): recorded DeviceControl KSPROPSETID_FilterDiSEqC E1 31 6B 03 length 4 * (repeat) but replayed DeviceControl KSPROPSETID_FilterDiSEqC E0 31 6B 03 length 4 *"
# shellcheck disable=SC2053 # the pattern is meant to match as a glob
if [[ $status != 4 || $said != $want ]]; then
  echo "FAIL: --check --dll $faulty $recording"
  echo "  expected exit 4: $want"
  echo "  got exit $status:      $said"
  failures=$((failures + 1))
else
  echo "caught: $said"
fi
exit $((failures > 0))
