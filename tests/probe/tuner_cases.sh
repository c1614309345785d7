#!/usr/bin/env bash
# bdaext-probe.exe run end to end among fake tuners registered in the tests' own Wine prefix, as a
# user runs it: what it lists and prints for each tuner, its exit codes, the --record files it writes
# for one tuner and for several, and a file left whole when the run fails before anything is
# recorded, when the disk is full and when the run is interrupted as it writes. The recordings are replayed with the Windows simulator's --check.
# Usage: tuner_cases.sh PROBE.EXE FAKE-TUNERS.DLL CLSID SIMULATOR.EXE FAULTY-FOLDER (with the Wine tests'
# environment, WINEPREFIX the prefix of the registered tuners; FAULTY-FOLDER holds the plug-ins built
# with one fault each, tests/sim/)
set -u
probe=$1
server=$2
clsid=$3
sim=$4
faulty=$5
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'mountpoint -q "$dir/disk" 2>/dev/null && umount "$dir/disk"; rm -rf "$dir"' EXIT
# The prefix's one lasting server, started again if it ended while this test waited for its turn: a
# server started by the first program here would end between two of them.
sh "$here/../windows/wine_prefix.sh" >/dev/null
cd "$(dirname "$probe")" || exit 1
failures=0

# The tuners as their drivers would name them: a USB and a PCI device path, a name that is not ASCII;
# one without a device path, one without a name.
name0="Fake Tuner A"
path0='\\?\usb#vid_1234&pid_0001#6&1a2b3c4d&0&1#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}\{a2e3074f-6c3d-11d3-b653-00c04f79498e}'
name1="Fake Tüner Filter"
path1='\\?\pci#ven_9022&dev_d650&subsys_00000000#4&2f3e1d0c&0&00e0#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}\global'
name2="Other Vendor Tuner"
path2=''
name3=''
label3='(no name)'
path3='\\?\usb#vid_1234&pid_0001#6&1a2b3c4d&0&2#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}'
register() { sh "$here/registered_tuners/register_tuners.sh" "$server" "$clsid" "$@"; }

fail() {
  echo "FAIL: $*"
  echo "  exit $status; stdout:"
  sed 's/^/    /' "$dir/stdout"
  echo "  stderr:"
  sed 's/^/    /' "$dir/stderr"
  failures=$((failures + 1))
}

# probe ARGS...: one run, its output in $dir/stdout and $dir/stderr (line ends as Linux's), exit in $status.
probe() {
  wine ./bdaext-probe.exe "$@" >"$dir/stdout.raw" 2>"$dir/stderr.raw" </dev/null
  status=$?
  tr -d '\r' <"$dir/stdout.raw" >"$dir/stdout"
  tr -d '\r' <"$dir/stderr.raw" >"$dir/stderr"
  args="$*"
  # A fake tuner whose objects kept a reference says so on stderr.
  if grep -q '^fake tuner' "$dir/stderr"; then fail "bdaext-probe $args: a fake tuner complained"; fi
}

# Checks on the last run.
exits() { [[ $status == "$1" ]] || fail "bdaext-probe $args: expected exit $1"; }
says() { grep -qxF -- "$1" "$dir/stdout" || fail "bdaext-probe $args: no line: $1"; }
says_not() { ! grep -qF -- "$1" "$dir/stdout" || fail "bdaext-probe $args: printed: $1"; }
errs() { [[ $(head -n 1 "$dir/stderr") == "bdaext-probe: $1" ]] || fail "bdaext-probe $args: expected on stderr: $1"; }
# The probe's headers of the tuners it probed, in order.
probed() {
  local got
  got=$(grep '^== tuner ' "$dir/stdout" | cut -d' ' -f3 | paste -sd' ')
  [[ $got == "$*" ]] || fail "bdaext-probe $args: probed tuners '$got', expected '$*'"
}
# No temporary file is left in the folder.
no_temporary() {
  local left
  left=$(find "$1" -maxdepth 1 -name '.*.tmp')
  [[ -z $left ]] || fail "temporary files left behind: $left"
}
# A file's bytes are these.
holds() { cmp -s "$1" <(printf '%s' "$2") || { fail "$1 changed: $(head -c 200 "$1")"; }; }
# A recording of tuner NAME at PATH that the simulator replays as recorded.
recording_of() {
  local file=$1 name=$2 path=$3 json_path
  json_path=$(printf '%s' "$path" | sed 's/\\/\\\\/g')
  if [[ ! -f $file ]]; then
    fail "no recording $file"
    return
  fi
  grep -qF "\"tuner\":\"$name\",\"devicePath\":\"$json_path\"" "$file" || fail "$file: the origin does not name $name at $path"
  wine "$sim" --check "$(winepath -w "$file" 2>/dev/null)" >"$dir/check" 2>&1 </dev/null ||
    fail "bdaext-sim --check $file: $(tr -d '\r' <"$dir/check" | tail -n 1)"
}

register "$name0" "$path0" "pin-a" "$name1" "$path1" "filter key 0x09" "$name2" "$path2" "other-vendor" \
  "$name3" "$path3" "in-use"

# The list: each tuner's number, name and device path, nothing opened.
probe --list
exits 0
expected_list=$(printf 'tuner 0 "%s"  %s\ntuner 1 "%s"  %s\ntuner 2 "%s"\ntuner 3 "%s"  %s\nresult: 4 BDA tuners found' \
  "$name0" "$path0" "$name1" "$path1" "$name2" "$label3" "$path3")
[[ $(cat "$dir/stdout") == "$expected_list" ]] || fail "bdaext-probe --list: expected:"$'\n'"$expected_list"
probe --list --json
exits 0
json_path0=$(printf '%s' "$path0" | sed 's/\\/\\\\/g')
[[ $(head -n 1 "$dir/stdout") == "{\"event\":\"tuner\",\"index\":0,\"name\":\"$name0\",\"path\":\"$json_path0\"}" ]] ||
  fail "bdaext-probe --list --json: the first tuner"
[[ $(tail -n 1 "$dir/stdout") == '{"event":"result","exitCode":0,"message":"4 BDA tuners found"}' ]] ||
  fail "bdaext-probe --list --json: the result"

# Every tuner in turn: each its header with the device path and its verdict; driven by two of them,
# one that cannot be opened.
probe --diseqc "E0 10 38 F0"
exits 0
probed 0 1 2 3
says "== tuner 0 \"$name0\" $path0 =="
says "== tuner 2 \"$name2\" =="
says "verdict: tuner 0 \"$name0\": the plug-in drives it by the pin road (KSPROPSETID_TunerExtA on input pin 0); it accepted the DiSEqC command; every reference it took on the tuner's objects was given back."
says "verdict: tuner 1 \"$name1\": the plug-in drives it by the filter road (the filter's kernel handle), the device known by its MAC address 00:18:BD:5A:18:4D; it accepted the DiSEqC command; every reference it took on the tuner's objects was given back."
grep -q "^verdict: tuner 2 \"$name2\": the plug-in does not drive it: " "$dir/stdout" || fail "no verdict for tuner 2"
says "verdict: tuner 3 \"$label3\": cannot open the tuner's filter (0x800700AA); another program, such as the host application, may be using it."
says "result: the plug-in drives tuner 0 \"$name0\", tuner 1 \"$name1\""

# One tuner of them, by number, sent the command with its repeats and pause as the host sends it; as
# JSON lines; the one of another vendor alone; one past the last.
probe --device 1 --diseqc "E0 10 38 F0" --repeat 2 --pause 20
exits 0
probed 1
grep -q '^\[ *[0-9.]* ms\] host   SendDiSEqC E0 10 38 F0 length 4 count 2 pause 20 ms  committed switch: LNB 1, vertical, low band$' \
  "$dir/stdout" || fail "bdaext-probe $args: no SendDiSEqC with count 2 and pause 20"
[[ $(grep -c 'driver DeviceControl KSPROPSETID_FilterDiSEqC' "$dir/stdout") == 2 ]] || fail "bdaext-probe $args: not two transmissions"
says "result: the plug-in drives tuner 1 \"$name1\""
probe --device 0 --json
exits 0
! grep -qv '^{.*}$' "$dir/stdout" || fail "bdaext-probe $args: a line that is not a JSON object"
[[ $(tail -n 1 "$dir/stdout") == "{\"event\":\"result\",\"exitCode\":0,\"message\":\"the plug-in drives tuner 0 \\\"$name0\\\"\"}" ]] ||
  fail "bdaext-probe $args: the last line is not the result"
probe --device 2
exits 1
probed 2
errs "the plug-in does not drive this tuner (see the verdict above)"
# A plug-in that keeps a reference on the tuner it refuses misbehaves, though it drives none (and the
# fake tuner says on stderr that its object was left a reference). Beside the DLL the stand-in
# ksproxy.ax it imports, as a user keeps it: the probe loads nothing from elsewhere.
cp "$faulty/faulty-refusal-keeps-reference.dll" ksproxy.ax "$dir/"
args="--device 2 --dll faulty-refusal-keeps-reference.dll"
wine ./bdaext-probe.exe --device 2 --dll "$dir/faulty-refusal-keeps-reference.dll" >"$dir/stdout.raw" \
  2>"$dir/stderr.raw" </dev/null
status=$?
tr -d '\r' <"$dir/stdout.raw" >"$dir/stdout"
tr -d '\r' <"$dir/stderr.raw" >"$dir/stderr"
exits 3
grep -q "^verdict: tuner 2 \"$name2\": the plug-in does not drive it: .*; its references on the tuner's objects are not as they were: it still holds filter IKsObject (1 reference)\.$" \
  "$dir/stdout" || fail "bdaext-probe $args: no verdict of the reference it kept"
grep -qxF "bdaext-probe: the plug-in misbehaved on tuner 2 \"$name2\" (see its verdict above)" "$dir/stderr" ||
  fail "bdaext-probe $args: no sentence of the plug-in's misbehaviour"
probe --device 4 --diseqc "E0 10 38 F0"
exits 1
probed
errs "there is no tuner 4: the machine has 4 BDA tuners, numbered from 0 (bdaext-probe --list shows them)"

# The remote's keys for the time given: the filter-road tuner reports VOL+. The trace's lines come
# from a thread of their own, all of them before the result, which is the last line.
probe --device 1 --remote 1
exits 0
grep -q '^\[ *[0-9.]* ms\] plugin OnCommand "VOL+"$' "$dir/stdout" || fail "bdaext-probe $args: no VOL+ from the remote"
[[ $(tail -n 1 "$dir/stdout") == "result: the plug-in drives tuner 1 \"$name1\"" ]] ||
  fail "bdaext-probe $args: the last line is not the result"

# Several tuners: one recording each, the tuner's number in its name; one by --device: the file itself.
probe --diseqc "switch 2 horizontal high" --record "$dir/probe.json"
exits 0
for i in 0 1 2; do says "recording: $dir/probe-$i.json"; done
[[ ! -e $dir/probe.json && ! -e $dir/probe-3.json ]] || fail "--record wrote $dir/probe.json or probe-3.json"
recording_of "$dir/probe-0.json" "$name0" "$path0"
recording_of "$dir/probe-1.json" "$name1" "$path1"
recording_of "$dir/probe-2.json" "$name2" "$path2"
# A file already there is replaced whole by the recording.
printf '%*s' 100000 'not a recording' >"$dir/tuner1.json"
probe --device 1 --diseqc "goto 3" --record "$dir/tuner1.json"
exits 0
says "recording: $dir/tuner1.json"
recording_of "$dir/tuner1.json" "$name1" "$path1"

# A run that fails before anything is recorded leaves an existing file as it was: no such tuner, one
# that cannot be opened, a plug-in that does not load, a tuner's file that cannot be written (the
# others' files kept too, and nothing sent to any tuner).
printf 'the last recording\n' >"$dir/kept.json"
probe --device 3 --record "$dir/kept.json"
exits 1
errs "could not open tuner 3 \"$label3\" (see above)"
holds "$dir/kept.json" $'the last recording\n'
probe --device 7 --record "$dir/kept.json"
exits 1
holds "$dir/kept.json" $'the last recording\n'
probe --dll no-such.dll --record "$dir/kept.json"
exits 2
holds "$dir/kept.json" $'the last recording\n'
printf 'tuner 0 before\n' >"$dir/kept-0.json"
mkdir "$dir/kept-1.json"
probe --diseqc "E0 10 38 F0" --record "$dir/kept.json"
exits 2
errs "cannot write the recording to $dir/kept-1.json: it is a folder"
probed
says_not "SendDiSEqC"
holds "$dir/kept-0.json" $'tuner 0 before\n'
[[ ! -e $dir/kept-2.json ]] || fail "a failed run left $dir/kept-2.json"

# A full disk (a tmpfs of 4 KiB, its one block taken by the earlier file): the recording and the page
# are each a sentence and exit 2, the earlier file as it was, no temporary file beside it and no
# "recording:" line (under wine the recording was cut at 4 KiB, said written, exit 0).
mkdir "$dir/disk"
if mount -t tmpfs -o size=4k tmpfs "$dir/disk" 2>/dev/null; then
  for option in --record --timeline; do
    file=$dir/disk/earlier.$([[ $option == --record ]] && echo json || echo html)
    printf 'the last recording\n' >"$file"
    probe --device 1 --diseqc "goto 3" "$option" "$file"
    exits 2
    errs "cannot write the $([[ $option == --record ]] && echo recording || echo timeline) to $file: No space left on device"
    says_not "recording: "
    holds "$file" $'the last recording\n'
    rm -f "$file"
  done
  no_temporary "$dir/disk"
  umount "$dir/disk"
else
  echo "skipped: a full disk (no tmpfs can be mounted here)"
fi

# Ctrl-C while the recording is written (held there by the tests' hold, tools/files/files.cpp, so
# that the signal comes midway whatever the machine's speed): exit 130 and the sentence, the earlier
# file as it was and no temporary file. Wine makes the signal the console's Ctrl-C event.
printf 'the last recording\n' >"$dir/interrupted.json"
BDAEXT_TEST_WRITE_HOLD=$dir/never wine ./bdaext-probe.exe --device 1 --diseqc "goto 3" --record "$dir/interrupted.json" \
  >"$dir/stdout.raw" 2>"$dir/stderr.raw" </dev/null &
pid=$!
while kill -0 "$pid" 2>/dev/null && [[ -z $(find "$dir" -maxdepth 1 -name '.interrupted.json.*.tmp') ]]; do sleep 0.01; done
kill -INT "$pid"
wait "$pid"
status=$?
tr -d '\r' <"$dir/stdout.raw" >"$dir/stdout"
tr -d '\r' <"$dir/stderr.raw" >"$dir/stderr"
args="--record $dir/interrupted.json, interrupted"
exits 130
errs "interrupted: the recording was not written to $dir/interrupted.json (the file already at $dir/interrupted.json is kept)"
says_not "recording: "
holds "$dir/interrupted.json" $'the last recording\n'
no_temporary "$dir"

# Ctrl-C typed in a console (a pseudo-terminal, by script) once the probe asks for the remote's keys:
# the listening ends, the instance is still destroyed, no recording is written and the earlier one is
# kept, exit 130 and the sentence.
printf 'the last recording\n' >"$dir/listened.json"
mkfifo "$dir/keys"
script -qec "wine ./bdaext-probe.exe --device 0 --remote 120 --record $dir/listened.json; echo \"[exit \$?]\"" /dev/null \
  <"$dir/keys" >"$dir/console" 2>&1 &
console=$!
exec 7>"$dir/keys"
# Wine draws its console with escape sequences around the words: they are compared without them.
words() { sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$dir/console" | tr -d '\r\n '; }
while kill -0 "$console" 2>/dev/null && [[ $(words) != *"pressitskeysnow"* ]]; do sleep 0.05; done
printf '\003' >&7
wait "$console"
exec 7>&-
said=$(words)
[[ $said == *'hostlistening->interrupted'*'hostBdaExt_DestroyInstance'*'bdaext-probe:interruptedwhileprobingtuner0"FakeTunerA":norecordingwaswritten(thefilealreadyat'*'listened.jsoniskept)[exit130]' ]] ||
  { status=console; fail "Ctrl-C in the console while listening: $(sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$dir/console" | tr -d '\r' | tail -n 4)"; }
holds "$dir/listened.json" $'the last recording\n'
no_temporary "$dir"

# A machine with one tuner: its recording keeps the file's name; its remote reads come short and
# fail, and the recording replays as the driver gave them.
register "Solo" '\\?\usb#vid_1234&pid_0003#solo#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}' "pin-b uneven-reads"
probe --list
exits 0
says "result: 1 BDA tuner found"
probe --remote 1 --record "$dir/solo.json"
exits 0
probed 0
says "recording: $dir/solo.json"
[[ ! -e $dir/solo-0.json ]] || fail "--record with one tuner wrote $dir/solo-0.json"
recording_of "$dir/solo.json" "Solo" '\\?\usb#vid_1234&pid_0003#solo#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}'
grep -qF '"bytesReturned":4,"result":"S_OK"' "$dir/solo.json" || fail "$dir/solo.json holds no short read"
grep -qF '"result":"E_FAIL"' "$dir/solo.json" || fail "$dir/solo.json holds no failed read"
# The short read as the probe showed it and as the simulator replays it.
# The plug-in preset the code to no key, and none came of it: the two keys only.
short='driver pin 0 Get KSPROPSETID_TunerExtB:TUNEREXT_REMOTE_CODE -> no key 0x0000FFFF (4 of 8 bytes returned) S_OK'
grep -q "^\[ *[0-9.]* ms\] $short\$" "$dir/stdout" || fail "bdaext-probe $args: no line: $short"
[[ $(grep -c ' plugin OnCommand ' "$dir/stdout") == 2 ]] || fail "bdaext-probe $args: not the two keys' commands alone"
wine "$sim" "$(winepath -w "$dir/solo.json" 2>/dev/null)" 2>&1 </dev/null | tr -d '\r' >"$dir/replay"
grep -q "^\[ *[0-9.]* ms\] $short\$" "$dir/replay" || fail "bdaext-sim $dir/solo.json: no line: $short"

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "every case answered as expected"
