#!/usr/bin/env bash
# The simulator's standard output where it cannot be written: /dev/full, a closed descriptor, a full
# disk (a small tmpfs, mounted when the test runs as root) end the run with exit 2 and one sentence,
# the run's own failure keeping its code after it; a pipe whose reader went away ends it quietly with
# 141, the page asked for still written whole. Where stdout and stderr go to one place, a sentence
# comes after the trace lines before it; with CRASHING-DLL (the Windows build), so does a crash's.
# Usage: output_cases.sh TESTS-FOLDER EXAMPLES-FOLDER CRASHING-DLL|- SIMULATOR...
set -u
tests=$1
examples=$2
crashing=$3
shift 3
sim=("$@")
dir=$(mktemp -d)
disk=$dir/disk
cleanup() {
  mountpoint -q "$disk" && umount "$disk"
  rm -rf "$dir"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

example=$examples/lnb-switch-pin-road.json
altered=$tests/altered/key-changed.json
# Five minutes of idle polls: some 600 KB of JSON lines, more than a pipe or a block holds.
polls=$dir/polls.json
printf '{"device": {"road": "pin-a"}, "host": {"actions": [{"time": 300000, "do": "destroy"}]}}\n' >"$polls"
cannot="bdaext-sim: cannot write the trace to the standard output"

# run WHERE ARGS...: one run with its standard output WHERE (full: /dev/full; closed: no descriptor;
# disk: a file on the full disk; else a file); $status, and $said for what it wrote on stderr.
run() {
  local where=$1
  shift
  case $where in
    full) "${sim[@]}" "$@" >/dev/full 2>"$dir/err" </dev/null ;;
    closed) "${sim[@]}" "$@" >&- 2>"$dir/err" </dev/null ;;
    disk) "${sim[@]}" "$@" >"$disk/trace" 2>"$dir/err" </dev/null ;;
    *) "${sim[@]}" "$@" >"$where" 2>"$dir/err" </dev/null ;;
  esac
  status=$?
  said=$(tr -d '\r' <"$dir/err")
}

# expect WHERE CODE SAID ARGS...: the exit code and the whole of stderr (a glob pattern).
expect() {
  local where=$1 code=$2 want=$3
  shift 3
  run "$where" "$@"
  # shellcheck disable=SC2053 # the pattern is meant to match as a glob
  if [[ $status != "$code" || $said != $want ]]; then
    fail "bdaext-sim $* >$where: expected exit $code and: $want"
    echo "  got exit $status and: $said"
  else
    echo "ok: bdaext-sim $* >$where -> $status"
  fi
}

expect full 2 "$cannot: No space left on device" "$example"
expect full 2 "$cannot: No space left on device" --json "$example"
expect closed 2 "$cannot: Bad file descriptor" "$example"
expect full 2 "bdaext-sim: cannot write the help to the standard output: No space left on device" --help
# A run that fails on its own says so after the output's failure, with its own code.
expect full 4 "$cannot: No space left on device"$'\n'"bdaext-sim: $altered: the replay differs at event 15 *" \
  --check "$altered"

# A full disk partway through the trace, where this test may mount one.
mkdir "$disk"
if mount -t tmpfs -o size=64k tmpfs "$disk" 2>/dev/null; then
  expect disk 2 "$cannot: No space left on device" --json "$polls"
  [[ $(wc -c <"$disk/trace") -gt 0 ]] || fail "the full disk took no part of the trace"
else
  echo "skipped: a full disk (this test cannot mount a tmpfs here; it needs root)"
fi

# The page as a run whose output is read draws it.
"${sim[@]}" --json --timeline "$dir/read.html" "$polls" >/dev/null 2>&1 </dev/null || fail "the page's run failed"
# A closed descriptor: the page is the page, no trace line in it, whatever file took the number.
expect closed 2 "$cannot: Bad file descriptor" --json --timeline "$dir/closed.html" "$polls"
cmp -s "$dir/read.html" "$dir/closed.html" || fail "the page of a run with its output closed is not the page"
# A reader that went away: no sentence, exit 141, the page whole.
"${sim[@]}" --json --timeline "$dir/piped.html" "$polls" 2>"$dir/err" </dev/null | head -n 1 >/dev/null
status=${PIPESTATUS[0]}
if [[ $status != 141 || -s $dir/err ]] || ! cmp -s "$dir/read.html" "$dir/piped.html"; then
  fail "bdaext-sim --json --timeline PAGE | head -n 1: exit $status, said: $(tr -d '\r' <"$dir/err")"
  cmp "$dir/read.html" "$dir/piped.html"
else
  echo "ok: bdaext-sim --json --timeline PAGE | head -n 1 -> 141, the page whole"
fi

# In order with stderr: the whole trace, then the sentence.
"${sim[@]}" --check "$altered" >"$dir/trace" 2>/dev/null </dev/null
"${sim[@]}" --check "$altered" >"$dir/both" 2>&1 </dev/null
if [[ $(tr -d '\r' <"$dir/both" | head -n -1) != "$(tr -d '\r' <"$dir/trace")" ||
  $(tr -d '\r' <"$dir/both" | tail -n 1) != "bdaext-sim: $altered: the replay differs at event 15 "* ]]; then
  fail "bdaext-sim --check $altered 2>&1: the sentence is not after the whole trace:"
  tail -n 3 "$dir/both"
fi
if [[ $crashing != - ]]; then
  printf '{"device": {"road": "pin-a"}, "host": {"actions": [{"time": 10, "do": "offlineInfo"}]}}\n' >"$dir/crash.json"
  "${sim[@]}" --dll "$crashing" "$dir/crash.json" >"$dir/both" 2>&1 </dev/null
  status=$?
  if [[ $status != 3 || $(tr -d '\r' <"$dir/both" | tail -n 2 | head -n 1) != "[       0.0 ms] host   BdaExt_CreateInstance2 -> null (refused)" ||
    $(tr -d '\r' <"$dir/both" | tail -n 1) != "bdaext-sim: $dir/crash.json: the plug-in crashed: "* ]]; then
    fail "a crash 2>&1: exit $status, the trace before it not whole before its sentence:"
    cat "$dir/both"
  fi
fi

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every output answered as expected"
