#!/usr/bin/env bash
# bdaext-probe.exe's standard output where it cannot be written, among fake tuners registered in the
# tests' own Wine prefix: /dev/full, a closed descriptor, a full disk (a small tmpfs, mounted when the
# test runs as root) end a run that drives the tuner with exit 2 and one sentence; a pipe whose reader
# went away ends it quietly with 141, the recording and the page asked for written whole. Where stdout
# and stderr go to one place, a sentence comes after the trace lines before it, a crash's too.
# Usage: output_cases.sh PROBE.EXE FAKE-TUNERS.DLL CLSID SIMULATOR.EXE CRASHING-DLL (with the Wine
# tests' environment, WINEPREFIX the prefix of the registered tuners)
set -u
probe=$1
server=$2
clsid=$3
sim=$4
crashing=$5
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
disk=$dir/disk
cleanup() {
  mountpoint -q "$disk" && umount "$disk"
  rm -rf "$dir"
}
trap cleanup EXIT
sh "$here/../windows/wine_prefix.sh" >/dev/null
cd "$(dirname "$probe")" || exit 1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

name="Fake Tuner A"
sh "$here/registered_tuners/register_tuners.sh" "$server" "$clsid" \
  "$name" '\\?\usb#vid_1234&pid_0001#output#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}' "pin-a key 0x09" \
  "Other Vendor Tuner" '' "other-vendor"
cannot="bdaext-probe: cannot write the trace to the standard output"

# expect WHERE CODE SAID ARGS...: one run with its standard output WHERE (full: /dev/full; closed: no
# descriptor; disk: a file on the full disk); the exit code and the whole of stderr.
expect() {
  local where=$1 code=$2 want=$3
  shift 3
  case $where in
    full) wine ./bdaext-probe.exe "$@" >/dev/full 2>"$dir/err" </dev/null ;;
    closed) wine ./bdaext-probe.exe "$@" >&- 2>"$dir/err" </dev/null ;;
    disk) wine ./bdaext-probe.exe "$@" >"$disk/trace" 2>"$dir/err" </dev/null ;;
  esac
  local status=$? said
  said=$(tr -d '\r' <"$dir/err")
  if [[ $status != "$code" || $said != "$want" ]]; then
    fail "bdaext-probe $* >$where: expected exit $code and: $want"
    echo "  got exit $status and: $said"
  else
    echo "ok: bdaext-probe $* >$where -> $status"
  fi
}

expect full 2 "$cannot: No space left on device" --device 0 --diseqc "E0 10 38 F0"
expect full 2 "$cannot: No space left on device" --device 0 --json
expect closed 2 "$cannot: Bad file descriptor" --device 0 --diseqc "E0 10 38 F0"
expect full 2 "bdaext-probe: cannot write the help to the standard output: No space left on device" --help
# A run that fails on its own says so after the output's failure, with its own code.
expect full 1 "$cannot: No space left on device"$'\n'"bdaext-probe: the plug-in does not drive this tuner (see the verdict above)" \
  --device 1

# A full disk partway through: a page of it left free for the trace.
mkdir "$disk"
if mount -t tmpfs -o size=64k tmpfs "$disk" 2>/dev/null; then
  head -c $((64 * 1024)) /dev/zero >"$disk/fill" 2>/dev/null
  truncate -s -4096 "$disk/fill"
  expect disk 2 "$cannot: No space left on device" --device 0 --remote 2 --json
  [[ $(wc -c <"$disk/trace") -gt 0 ]] || fail "the full disk took no part of the trace"
else
  echo "skipped: a full disk (this test cannot mount a tmpfs here; it needs root)"
fi

# A reader that went away after the first line, while the remote's polls still come: no sentence,
# exit 141, the recording and the page whole.
wine ./bdaext-probe.exe --device 0 --remote 2 --json --record "$dir/piped.json" --timeline "$dir/piped.html" \
  2>"$dir/err" </dev/null | head -n 1 >/dev/null
status=${PIPESTATUS[0]}
if [[ $status != 141 || -s $dir/err ]]; then
  fail "bdaext-probe --remote 2 --json --record --timeline | head -n 1: exit $status, said: $(tr -d '\r' <"$dir/err")"
else
  echo "ok: bdaext-probe --remote 2 --json --record --timeline | head -n 1 -> 141"
fi
wine "$sim" --check "$(winepath -w "$dir/piped.json" 2>/dev/null)" >"$dir/check" 2>&1 </dev/null ||
  fail "the recording of the piped run does not replay: $(tr -d '\r' <"$dir/check" | tail -n 1)"
grep -q '"event": *"destroy"' "$dir/piped.json" || fail "the recording of the piped run is cut"
[[ $(tail -c 8 "$dir/piped.html") == *'</html>'* ]] || fail "the page of the piped run is cut"

# In order with stderr: the verdict, then the run's sentence; the lines before a crash, then its sentence.
wine ./bdaext-probe.exe --device 1 >"$dir/both" 2>&1 </dev/null
if [[ $(tr -d '\r' <"$dir/both" | tail -n 1) != "bdaext-probe: the plug-in does not drive this tuner (see the verdict above)" ||
  $(tr -d '\r' <"$dir/both" | tail -n 2 | head -n 1) != "verdict: tuner 1 \"Other Vendor Tuner\": "* ]]; then
  fail "bdaext-probe --device 1 2>&1: the sentence is not after the verdict:"
  tail -n 3 "$dir/both"
fi
wine ./bdaext-probe.exe --dll "$crashing" >"$dir/both" 2>&1 </dev/null
if [[ $(tr -d '\r' <"$dir/both" | head -n 1) != "# bdaext-probe: the plug-in crashing-plugin.dll" ||
  $(tr -d '\r' <"$dir/both" | tail -n 1) != "bdaext-probe: the program crashed: exception 0xC0000005 at "* ]]; then
  fail "bdaext-probe --dll crashing-plugin.dll 2>&1: the lines before the crash are not before its sentence:"
  cat "$dir/both"
fi

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every output answered as expected"
