#!/usr/bin/env bash
# A user's first recording, made as the README says, where users make it: bdaext-probe.exe among fake
# tuners registered in the tests' own Wine prefix, on the pin road and on the filter road, with its
# output to a terminal (a pseudo-terminal, by script), to /dev/null, to a file, and on a core kept
# busy by four other programs. Every recording agrees with the plug-in that made it under the Windows
# simulator's --check, however the machine's speed stretched its times; the same recordings differ,
# exit 4, with plug-ins built with a poll period of 50 ms and of 200 ms and with half the pause, by
# what the plug-in asked of the clock.
# Usage: user_path_cases.sh PROBE.EXE FAKE-TUNERS.DLL CLSID SIMULATOR.EXE FAULTY-DLL-FOLDER (with the
# Wine tests' environment, WINEPREFIX the prefix of the registered tuners)
set -u
probe=$1
server=$2
clsid=$3
sim=$4
faulty=$5
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
busy=()
# The busy programs are this script's own, ended by their process numbers.
cleanup() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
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

sh "$here/registered_tuners/register_tuners.sh" "$server" "$clsid" \
  "Fake Tuner A" '\\?\usb#vid_1234&pid_0001#user#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}' "pin-a key 0x09" \
  "Fake Tuner Filter" '\\?\pci#ven_9022&dev_d650#user#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}' "filter key 0x09"

# The README's command, with the repeat and pause a host sends (a pause to halve) and the remote.
command() {
  printf 'wine ./bdaext-probe.exe --device %s --diseqc "switch 2 horizontal high" --repeat 2 --pause 20 --remote 2 --record %s' \
    "$1" "$2"
}

# record WAY TUNER FILE: the probe run with its output where WAY says; its exit code in $status.
record() {
  local way=$1 tuner=$2 file=$3
  local cmd
  cmd=$(command "$tuner" "$file")
  case $way in
    terminal) script -qec "$cmd" /dev/null >"$dir/out" 2>&1 </dev/null ;;
    null) eval "$cmd" >/dev/null 2>"$dir/out" </dev/null ;;
    file) eval "$cmd" >"$dir/out" 2>&1 </dev/null ;;
    busy)
      # Four programs that never wait, and the probe, on one core.
      local core=$(($(nproc) - 1))
      for _ in 1 2 3 4; do
        taskset -c "$core" yes >/dev/null &
        busy+=($!)
      done
      eval "taskset -c $core $cmd" >"$dir/out" 2>&1 </dev/null
      ;;
  esac
  status=$?
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
  busy=()
}

# check FILE DLL CODE PATTERN: --check with the shipping DLL (no DLL given) or a faulty one; the exit
# code, and the sentence after "differs " against the glob PATTERN.
check() {
  local file=$1 dll=$2 code=$3 pattern=$4
  local options=(--check)
  [[ -n $dll ]] && options+=(--dll "$faulty/$dll.dll")
  wine "$sim" "${options[@]}" "$(winepath -w "$file" 2>/dev/null)" >/dev/null 2>"$dir/check" </dev/null
  local got=$?
  local said
  said=$(tr -d '\r' <"$dir/check")
  # shellcheck disable=SC2053 # the pattern is meant to match as a glob
  if [[ $got != "$code" || ($code == 4 && $said != *"the replay differs "$pattern) ]]; then
    fail "bdaext-sim ${options[*]} $file: exit $got, expected $code${pattern:+ with: $pattern}: $said"
  fi
}

for tuner in 0 1; do
  for way in terminal null file busy; do
    file="$dir/$way-$tuner.json"
    record "$way" "$tuner" "$file"
    if [[ $status != 0 || ! -s $file ]]; then
      fail "tuner $tuner, output to $way: exit $status, recording $(test -s "$file" && echo written || echo missing): $(tr -d '\r' <"$dir/out" | tail -n 3)"
      continue
    fi
    # Wine draws its console on a terminal with escape sequences around each character (a cursor step
    # for a space, lines wrapped at the terminal's width): the words are compared without them.
    local_words=$(sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$dir/out" | tr -d '\r\n ')
    [[ $way == null || $local_words == *'result:theplug-indrivestuner'* ]] ||
      fail "tuner $tuner, output to $way: no result line"
    check "$file" "" 0 ""
    for period in 50 200; do
      check "$file" "faulty-poll-${period}ms" 4 "*the worker waited $period ms for its stop event where the recording's plug-in waited 100 ms"
    done
    check "$file" faulty-half-pause 4 "*, the plug-in, on the host's thread, slept 10 ms where the recording's plug-in slept 20 ms"
    echo "tuner $tuner, output to $way: agrees, and the three faulty plug-ins differ"
  done
done

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "every recording agrees with its plug-in and differs from the faulty ones"
