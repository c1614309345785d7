#!/usr/bin/env bash
# A native run of a plug-in that crashes (its offline record read through a null pointer): the
# simulator ends with exit code 3 and one sentence naming the file, the run and the signal, in one run
# as in --schedules, whose orders' crash names the run it was in; the trace up to the crash is kept,
# and with --timeline the sentence says that the page at that name is kept.
# Usage: native_crash.sh RECORDING SIMULATOR... (the simulator around the plug-in that crashes)
set -u
recording=$1
shift
sim=("$@")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
printf 'an earlier page\n' >"$dir/page.html"

# expect SENTENCE OPTIONS...
expect() {
  local sentence="bdaext-sim: $recording: $1"
  shift
  "${sim[@]}" "$@" "$recording" >"$dir/out" 2>"$dir/err" </dev/null
  local status=$? said
  said=$(cat "$dir/err")
  if [[ $status != 3 || $said != "$sentence" ]]; then
    echo "FAIL: $* $recording: exit $status, said: $said"
    echo "  expected exit 3: $sentence"
    failures=$((failures + 1))
  fi
}

expect "the plug-in crashed: SIGSEGV"
if [[ $(tail -n 1 "$dir/out") != *"host   load the plug-in linked in (native build)" ]]; then
  echo "FAIL: the trace up to the crash is not kept: $(tail -n 1 "$dir/out")"
  failures=$((failures + 1))
fi
expect "the plug-in crashed: SIGSEGV; no timeline page was written (the file already at $dir/page.html is kept)" \
  --timeline "$dir/page.html"
if [[ $(cat "$dir/page.html") != "an earlier page" ]]; then
  echo "FAIL: the earlier page is not kept"
  failures=$((failures + 1))
fi
expect "in the default order the plug-in crashed: SIGSEGV" --schedules 2

if [[ $failures -gt 0 ]]; then
  exit 1
fi
echo "a crash ends with exit 3 and its sentence"
