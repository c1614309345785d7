#!/usr/bin/env bash
# The page the simulator writes (--timeline), where users point it, in whichever build runs it: it is
# whole or not there, and what was at its name before is never destroyed. A device, a FIFO and
# /dev/stdout are written into and kept; a link stays a link and the file it leads to gets the page
# (natively with the mode it had); a full disk and (natively) the file-size limit are a sentence and
# exit 2; an interrupt midway (Ctrl-C; natively SIGTERM and SIGHUP too) ends the run with its
# sentence and 128 + the signal, 130 for Ctrl-C; of two runs writing one page the last to end leaves
# its own whole page; the check before the run opens nothing. After each, the earlier page is as it
# was byte for byte and no temporary file is left in the folder. A write is stopped midway by the
# tests' hold (BDAEXT_TEST_WRITE_HOLD, tools/files/files.cpp), not after a sleep, so no verdict
# depends on the machine's speed.
# Usage: written_files.sh SCENARIO OTHER-SCENARIO SIMULATOR [ARGS...] (BDAEXT_SIM_LOADS_DLL=1 for the
# Windows build under wine)
set -u
scenario=$1
other=$2
shift 2
sim=("$@")
windows=${BDAEXT_SIM_LOADS_DLL:-0}
dir=$(mktemp -d)
held=()
cleanup() {
  for pid in "${held[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  mountpoint -q "$dir/disk" 2>/dev/null && umount "$dir/disk"
  rm -rf "$dir"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
earlier=$'an earlier page\n'
page_sentence() { echo "bdaext-sim: cannot write the timeline to $1: $2"; }

# expect CODE SENTENCE ARGS...: one run's exit code and the first line on its stderr.
expect() {
  local code=$1 want=$2
  shift 2
  local said status
  said=$({ timeout 60 "${sim[@]}" "$@" 2>&1 >/dev/null </dev/null; echo "exit $?"; } 2>&1)
  status=${said##*exit }
  said=$(printf '%s' "${said%exit *}" | tr -d '\r' | head -n 1)
  [[ $status == "$code" && $said == "$want" ]] || fail "$*: exit $status, said: $said (expected exit $code: $want)"
}
# kept FILE: the earlier page is there as it was; and no temporary file beside it.
kept() {
  cmp -s "$1" <(printf '%s' "$earlier") || fail "the earlier page at $1 changed: $(head -c 100 "$1" | tr -d '\0')"
  left_none "$(dirname "$1")"
}
left_none() {
  local left
  left=$(find "$1" -maxdepth 1 -name '.*.tmp')
  [[ -z $left ]] || fail "temporary files left behind: $left"
}
# is PAGE REFERENCE: the page is the reference page, whole.
is() { cmp -s "$1" "$2" || fail "$1 is not the whole page of its run ($(grep -c '</html>' "$1" 2>/dev/null) ends)"; }

# The pages of the two scenarios, to compare with.
"${sim[@]}" --timeline "$dir/reference.html" "$scenario" >/dev/null </dev/null || fail "no reference page"
"${sim[@]}" --timeline "$dir/other.html" "$other" >/dev/null </dev/null || fail "no reference page of $other"
cmp -s "$dir/reference.html" "$dir/other.html" && fail "the two scenarios draw the same page"

# Devices are written into, never removed (the native build unlinked them and wrote a file). As root
# the run is given nodes of its own, the same devices, so that a simulator that replaced them would
# not replace the machine's.
if [[ $(id -u) == 0 ]]; then
  mknod -m 666 "$dir/null" c 1 3 && mknod -m 666 "$dir/full" c 1 7 || fail "cannot make device nodes in $dir"
  null=$dir/null full=$dir/full
else
  null=/dev/null full=/dev/full
fi
expect 0 "" --timeline "$null" "$scenario"
expect 2 "$(page_sentence "$full" "No space left on device")" --timeline "$full" "$scenario"
[[ -c $null && -c $full ]] || fail "a device became a file: $(ls -l "$null" "$full")"
# So is a link to a descriptor, as /dev/stdout is: the link stays, and natively the page reaches the
# output (a wine process's own descriptor 1 is not the output wine gives the program, often /dev/null).
ln -s /proc/self/fd/1 "$dir/stdout"
got=$("${sim[@]}" --timeline "$dir/stdout" "$scenario" </dev/null | tr -d '\r' | grep -c '</html>')
[[ -L $dir/stdout && ($got == 1 || $windows == 1) ]] ||
  fail "--timeline $dir/stdout (a link to /proc/self/fd/1): $got pages on stdout"
# A FIFO: its reader gets the whole page, and the FIFO stays; the check before the run opens it not
# (a reader would take that for the output), so a run that does not come about leaves it untouched.
mkfifo "$dir/fifo"
timeout 60 cat "$dir/fifo" >"$dir/from-fifo" &
reader=$!
expect 0 "" --timeline "$dir/fifo" "$scenario"
wait "$reader"
is "$dir/from-fifo" "$dir/reference.html"
expect 2 "bdaext-sim: $dir/missing.json: cannot be read: No such file or directory" --timeline "$dir/fifo" "$dir/missing.json"
[[ -p $dir/fifo ]] || fail "the FIFO is no longer one"

# An ordinary user may throw the page away (the native build refused: it tried to remove /dev/null).
if [[ $windows == 1 ]]; then
  echo "skipped: /dev/null as an ordinary user (wine runs only in a prefix of the user's own)"
elif [[ $(id -u) != 0 ]]; then
  expect 0 "" --timeline /dev/null "$scenario"
else
  chmod 755 "$dir"
  cp "$scenario" "$dir/scenario.json"
  said=$(runuser -u nobody -- "${sim[@]}" --timeline /dev/null "$dir/scenario.json" 2>&1 >/dev/null </dev/null)
  status=$?
  [[ $status == 0 ]] || fail "--timeline /dev/null as nobody: exit $status: $said"
  # A page the user may not write stays refused before the run, even in a folder the user may write
  # (where a rename alone would replace it).
  mkdir -m 777 "$dir/open"
  printf '%s' "$earlier" >"$dir/open/root.html"
  said=$(runuser -u nobody -- "${sim[@]}" --timeline "$dir/open/root.html" "$dir/scenario.json" 2>&1 >/dev/null </dev/null)
  status=$?
  [[ $status == 2 && $said == "$(page_sentence "$dir/open/root.html" "Permission denied")" ]] ||
    fail "--timeline over root's page as nobody: exit $status: $said"
  kept "$dir/open/root.html"
fi

# A link stays a link; the file it leads to gets the page (natively with its mode), and a link to a
# file not there yet makes that file.
mkdir "$dir/pages"
printf '%s' "$earlier" >"$dir/pages/real.html"
chmod 640 "$dir/pages/real.html"
ln -s pages/real.html "$dir/link.html"
expect 0 "" --timeline "$dir/link.html" "$scenario"
[[ -L $dir/link.html ]] || fail "the link $dir/link.html was replaced by a file"
is "$dir/pages/real.html" "$dir/reference.html"
if [[ $windows != 1 ]]; then
  mode=$(stat -c %a "$dir/pages/real.html")
  [[ $mode == 640 ]] || fail "the page replaced has mode $mode, not the 640 it had"
  ln -s pages/new.html "$dir/dangling.html"
  expect 0 "" --timeline "$dir/dangling.html" "$scenario"
  [[ -L $dir/dangling.html ]] || fail "the link $dir/dangling.html was replaced by a file"
  is "$dir/pages/new.html" "$dir/reference.html"
fi
left_none "$dir"
left_none "$dir/pages"
# A name as long as a file system takes: the temporary file beside it is named within the limit.
long="$dir/$(printf 'n%.0s' {1..245}).html"
expect 0 "" --timeline "$long" "$scenario"
is "$long" "$dir/reference.html"

# A full disk: the sentence, and the earlier page as it was (a partial page stood in its place).
mkdir "$dir/disk"
if mount -t tmpfs -o size=16k tmpfs "$dir/disk" 2>/dev/null; then
  printf '%s' "$earlier" >"$dir/disk/page.html"
  expect 2 "$(page_sentence "$dir/disk/page.html" "No space left on device")" --timeline "$dir/disk/page.html" "$scenario"
  kept "$dir/disk/page.html"
  umount "$dir/disk"
else
  echo "skipped: a full disk (no tmpfs can be mounted here)"
fi
# The file-size limit: natively the write fails and is said (SIGXFSZ ended the run, a part of the page
# in place of the earlier one). Wine ends its process at the signal, which the Windows build cannot
# catch: the name still holds the earlier page there.
if [[ $windows != 1 ]]; then
  printf '%s' "$earlier" >"$dir/limited.html"
  (
    ulimit -f 16
    failures=0
    expect 2 "$(page_sentence "$dir/limited.html" "File too large")" --timeline "$dir/limited.html" "$scenario"
    exit "$failures"
  ) || failures=$((failures + 1))
  kept "$dir/limited.html"
fi

# hold PAGE GO SCENARIO: a run that holds its write of PAGE midway until GO exists, its temporary file
# made; its process number in $pid once that file is there. The interrupts are set back to their
# defaults: a background job of a script starts with SIGINT ignored, which a program keeps.
hold() {
  local page=$1 go=$2 run=$3
  BDAEXT_TEST_WRITE_HOLD=$go env --default-signal=INT,TERM,HUP "${sim[@]}" --timeline "$page" "$run" \
    >/dev/null 2>"$dir/held.err" </dev/null &
  pid=$!
  held+=("$pid")
  local name
  name=$(basename "$page")
  # The hold lasts a minute at most: the run ends by then, and so does this wait.
  while kill -0 "$pid" 2>/dev/null; do
    [[ -n $(find "$(dirname "$page")" -maxdepth 1 -name ".$name.*.tmp") ]] && return 0
    sleep 0.01
  done
  fail "the run writing $page ended before its write was held: $(tr -d '\r' <"$dir/held.err")"
  return 1
}

# An interrupt midway through the page: the run's sentence, 128 + the signal, the earlier page kept.
signals=(INT)
[[ $windows != 1 ]] && signals+=(TERM HUP)
for signal in "${signals[@]}"; do
  printf '%s' "$earlier" >"$dir/interrupted.html"
  if hold "$dir/interrupted.html" "$dir/never" "$scenario"; then
    kill -s "$signal" "$pid"
    wait "$pid" 2>/dev/null
    status=$?
    said=$(tr -d '\r' <"$dir/held.err")
    want="bdaext-sim: $scenario: interrupted; no timeline page was written (the file already at $dir/interrupted.html is kept)"
    [[ $status == $((128 + $(kill -l "$signal"))) && $said == "$want" ]] ||
      fail "SIG$signal midway through the page: exit $status, said: $said (expected: $want)"
  fi
  kept "$dir/interrupted.html"
done

# Two runs writing one page: the one held has its temporary file while the other writes its whole
# page; held no more, its own whole page replaces that one.
if hold "$dir/shared.html" "$dir/go" "$scenario"; then
  expect 0 "" --timeline "$dir/shared.html" "$other"
  is "$dir/shared.html" "$dir/other.html"
  touch "$dir/go"
  wait "$pid"
  status=$?
  [[ $status == 0 ]] || fail "the held run ended with exit $status: $(tr -d '\r' <"$dir/held.err")"
  is "$dir/shared.html" "$dir/reference.html"
  left_none "$dir"
fi

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every page whole or not there, and every earlier page as it was"
