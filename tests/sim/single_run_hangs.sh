#!/usr/bin/env bash
# One run (without --schedules) of a plug-in that hangs: its destruction from inside OnCommand waits
# for its own worker. The simulator ends with exit code 5 and one sentence on stderr naming the file
# and each thread, and the trace up to the hang is kept whole on stdout, in a file as in a pipe, in
# the text and in --json. With --seed the default order runs first to count its points, without a
# trace: it hangs there already, and the sentence says so.
# Usage: single_run_hangs.sh SCENARIO SIMULATOR... (the simulator around the plug-in that hangs)
set -u
scenario=$1
shift
sim=("$@")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

hang="the simulation hangs at 1500.0 ms, every thread waiting with no time limit: the host thread waits for the worker thread to end at the end of the run; the worker thread waits for itself to end in WaitForSingleObject inside BdaExt_DestroyInstance inside OnCommand"

# expect BEFORE LAST-LINE OPTIONS...: one run with its trace in a file, then again through a pipe;
# BEFORE comes between the file's name and the hang's sentence.
expect() {
  local sentence="bdaext-sim: $scenario: $1$hang" last=$2
  shift 2
  local status said got
  "${sim[@]}" "$@" "$scenario" >"$dir/out" 2>"$dir/err" </dev/null
  status=$?
  said=$(tr -d '\r' <"$dir/err")
  got=$(tr -d '\r' <"$dir/out" | tail -n 1)
  if [[ $status != 5 || $said != "$sentence" || $got != "$last" ]]; then
    echo "FAIL: $* $scenario"
    echo "  expected exit 5: $sentence"
    echo "  got exit $status:      $said"
    echo "  expected the trace to end: $last"
    echo "  it ends:                   $got"
    failures=$((failures + 1))
  fi
  local piped
  piped=$("${sim[@]}" "$@" "$scenario" 2>/dev/null </dev/null | tr -d '\r' | tail -n 1; exit "${PIPESTATUS[0]}")
  status=$?
  if [[ $status != 5 || $piped != "$last" ]]; then
    echo "FAIL: $* $scenario | tail: exit $status, the trace ends: $piped"
    failures=$((failures + 1))
  fi
}

# The last event before the hang: the host's destruction, called from inside OnCommand at the press
# of Power Off; the host's own thread then waits for the worker at the end of the run.
expect "" '[    1200.0 ms] host   BdaExt_DestroyInstance'
expect "" '{"event":"BdaExt_DestroyInstance","ms":1200.0,"source":"host"}' --json
expect "in the default order " "" --seed 7

# An output that could not be written is said before the hang, whose code the run keeps.
"${sim[@]}" "$scenario" >/dev/full 2>"$dir/err" </dev/null
status=$?
said=$(tr -d '\r' <"$dir/err")
full="bdaext-sim: cannot write the trace to the standard output: No space left on device"
if [[ $status != 5 || $said != "$full"$'\n'"bdaext-sim: $scenario: $hang" ]]; then
  echo "FAIL: $scenario >/dev/full: exit $status, said: $said"
  failures=$((failures + 1))
fi

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "a single run that hangs: exit 5 and its sentence, with the trace up to it, and --seed says the default order hangs"
