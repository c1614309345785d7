#!/usr/bin/env bash
# The Windows simulator against plug-ins built with one fault each (tests/sim/CMakeLists.txt): --check
# catches every repeat framed E0 at the first repeat of the probe's recording made with the shipping
# DLL, a poll period of 50 ms and of 200 ms on recordings made at 100 ms, and a pause of half what
# the host asked, by the waits the plug-in asked for; a plug-in that keeps the pin's reference after
# destruction is exit 3 with the trace's error line and the sentence on stderr. A plug-in that waits
# for its own worker on destruction from inside OnCommand hangs (its sentence and exit 5 are
# single_run_hangs.sh's, in both builds): with --timeline, the hang leaves the page of the run up to
# it, marked so; a plug-in that crashes is exit 3 (not the hang's 5 that a shell makes of 0xC0000005) with the
# module and offset, and writes no page: the file of an earlier run at that name stays as it was, and
# the sentence says so.
# Usage: faulty_cases.sh SIMULATOR.EXE FAULTY-DLL-FOLDER TESTS-FOLDER EXAMPLES-FOLDER CRASHING-DLL
# (run with the Wine tests' environment)
set -u
sim=$1
dlls=$2
tests=$3
crashing=$5
examples=$4
failures=0
errors=$(mktemp)
trace=$(mktemp)
trap 'rm -f "$errors" "$trace"' EXIT

# expect CODE PATTERN DLL FILE [OPTIONS...]: one run; its exit code and stderr against CODE and the
# glob PATTERN (after "bdaext-sim: FILE: ").
expect() {
  local code=$1 pattern=$2 dll=$3 file=$4
  shift 4
  wine "$sim" "$@" --dll "$dlls/$dll.dll" "$file" >/dev/null 2>"$errors" </dev/null
  local status=$?
  local said
  said=$(tr -d '\r' <"$errors")
  # shellcheck disable=SC2053 # the pattern is meant to match as a glob
  if [[ $status != "$code" || $said != "bdaext-sim: $file: "$pattern ]]; then
    echo "FAIL: $dll on $file"
    echo "  expected exit $code: bdaext-sim: $file: $pattern"
    echo "  got exit $status:      $said"
    failures=$((failures + 1))
  else
    echo "caught: $dll: $said"
  fi
}

expect 4 "the replay differs at event * (host stream, *): recorded DeviceControl KSPROPSETID_FilterDiSEqC E1 31 6B 03 length 4 * (repeat) but replayed DeviceControl KSPROPSETID_FilterDiSEqC E0 31 6B 03 length 4 *" \
  faulty-repeat-framing "$tests/recorded/diseqc-repeats.json" --check
# A poll period of 50 or 200 ms, and half the pause, on the probe's recordings made with the shipping
# DLL (each road, a command with repeats, a held key, a user's first recording) and on one written
# with a pause of 100 ms: what the worker or the host's thread waited for is the difference, whatever
# the times. remote-held.json holds no pause, so only the poll periods show there.
for file in recorded/diseqc-repeats recorded/remote-held recorded/user-first-recording-pin \
  recorded/user-first-recording-filter written/pause-100-ms; do
  for period in 50 200; do
    expect 4 "the replay differs *: *the worker waited $period ms for its stop event where the recording's plug-in waited 100 ms" \
      "faulty-poll-${period}ms" "$tests/$file.json" --check
  done
  [[ $file == */remote-held ]] && continue
  expect 4 "the replay differs at event * (host stream, *): before * (repeat), the plug-in, on the host's thread, slept * ms where the recording's plug-in slept * ms" \
    faulty-half-pause "$tests/$file.json" --check
done
# expect_left DLL FILE: a plug-in that leaves a reference behind: exit 3, and the trace and stderr say so.
expect_left() {
  local dll=$1 file=$2
  local said status
  wine "$sim" --dll "$dlls/$dll.dll" "$file" >"$trace" 2>"$errors" </dev/null
  status=$?
  said=$(tr -d '\r' <"$trace")
  if [[ $status != 3 || $said != *"host   error the plug-in left references on the tuner's objects"* ||
        $(tr -d '\r' <"$errors") != "bdaext-sim: $file: the plug-in left references on the tuner's objects" ]]; then
    echo "FAIL: $dll on $file"
    echo "  expected exit 3, the trace's line and the sentence: the plug-in left references on the tuner's objects"
    echo "  got exit $status; stderr: $(tr -d '\r' <"$errors")"
    failures=$((failures + 1))
  else
    echo "caught: $dll: exit 3, the plug-in left references on the tuner's objects"
  fi
}

page=$(mktemp -u --suffix=.html)
printf 'an earlier page\n' >"$page"
expect 5 "the simulation hangs at 1500.0 ms, *" faulty-self-wait "$examples/power-off.json" --timeline "$page"
if ! grep -q '<p id="incomplete" [^>]*>The run did not end: this page shows it up to then. the simulation hangs at 1500.0 ms' "$page" ||
   ! grep -q 'plugin OnCommand &quot;Power Off&quot;' "$page" || ! tail -n 1 "$page" | grep -q '</html>'; then
  echo "FAIL: the hang's page is not the run up to the hang, marked so: $(head -c 300 "$page")"
  failures=$((failures + 1))
fi
# The crashing plug-in crashes when asked for its offline record.
printf '{"device": {"road": "pin-a"}, "host": {"actions": [{"time": 10, "do": "offlineInfo"}]}}\n' >"${page%.html}.json"
printf 'an earlier page\n' >"$page"
wine "$sim" --dll "$crashing" --timeline "$page" "${page%.html}.json" >/dev/null 2>"$errors" </dev/null
status=$?
said=$(tr -d '\r' <"$errors")
# shellcheck disable=SC2053 # the pattern is meant to match as a glob
if [[ $status != 3 || $said != "bdaext-sim: ${page%.html}.json: the plug-in crashed: exception 0xC0000005 at "*"crashing-plugin.dll+0x"*"; no timeline page was written (the file already at $page is kept)" ||
      $(cat "$page") != "an earlier page" ]]; then
  echo "FAIL: the crashing plug-in: exit $status, said: $said; the page's name holds: $(head -c 100 "$page")"
  failures=$((failures + 1))
else
  echo "caught: crashing-plugin: exit 3, $said"
fi
rm -f "$page" "${page%.html}.json"

expect_left faulty-keeps-reference "$examples/volume-held.json"
expect_left faulty-keeps-reference "$tests/recorded/pin-a.json"
exit $((failures > 0))
