#!/usr/bin/env bash
# bdaext-probe.exe run end to end under wine, where no BDA tuner exists: each command line's exit
# code and the first line it writes to stderr (or, for --json, the last line on stdout).
# Usage: program_cases.sh PROBE.EXE CRASHING-PLUGIN.DLL 32-BIT.DLL (run with the Wine tests' environment)
set -u
probe=$1
crashing=$2
thirty_two_bit=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The prefix's one lasting server, started again if it ended while this test waited for its turn: a
# server started by the first program here would end between two of them.
sh "$(cd "$(dirname "$0")" && pwd)/../windows/wine_prefix.sh" >/dev/null
cd "$(dirname "$probe")" || exit 1
failures=0
no_tuner="bdaext-probe: no tuner found: the system device enumerator lists no BDA network tuner on this machine (is the tuner connected and its driver installed?)"

# expect CODE PATTERN ARGS...: one run's exit code and the first line on its stderr (a glob pattern);
# a failure shows the whole of stderr, wine's own words included.
expect() {
  local code=$1 want=$2
  shift 2
  local got status
  wine ./bdaext-probe.exe "$@" >/dev/null 2>"$dir/stderr" </dev/null
  status=$?
  # Under a loaded ctest, wine has once ended a run with exit 1 before the program wrote a word, a
  # case whose answer is a sentence and exit 2 and which never came back in hundreds of runs. That
  # is not the program's answer: the run is made once more, and said so. A program that answers
  # with exit 1 and nothing does so again and fails.
  if [[ $status == 1 && $code != 1 && ! -s $dir/stderr ]]; then
    echo "note: wine ended bdaext-probe $* with exit 1 and nothing on stderr; running it once more"
    wine ./bdaext-probe.exe "$@" >/dev/null 2>"$dir/stderr" </dev/null
    status=$?
  fi
  got=$(tr -d '\r' <"$dir/stderr" | head -n 1)
  # shellcheck disable=SC2053 # the pattern is meant to match as a glob
  if [[ $status != "$code" || $got != $want ]]; then
    echo "FAIL: bdaext-probe $*"
    echo "  expected exit $code: $want"
    echo "  got exit $status:      $got"
    echo "  the whole of stderr ($(wc -c <"$dir/stderr") bytes):"
    sed 's/^/    /' "$dir/stderr"
    failures=$((failures + 1))
  else
    echo "ok: bdaext-probe $* -> $status"
  fi
}

expect 1 "$no_tuner"
expect 1 "$no_tuner" --list
expect 1 "$no_tuner" --device 0 --diseqc "E0 10 38 F0" --repeat 2 --pause 20
expect 1 "$no_tuner" --device 0 --diseqc "switch 2 horizontal high" --repeat 2
expect 1 "$no_tuner" --remote 5
expect 1 "$no_tuner" --dll BdaExtOrlisk.dll

# A DLL that cannot be loaded or is not the plug-in, and the bad command lines.
printf 'not a DLL\n' >"$dir/text.dll"
# The DLL named by its whole path, whatever path the command line gave: the user sees which file it took.
expect 2 "bdaext-probe: cannot load [A-Z]:\\\\*\\\\no-such.dll: there is no such file" --dll no-such.dll
expect 2 "bdaext-probe: [A-Z]:\\\\*\\\\ksproxy.ax lacks the export BdaExt_CreateInstance2: it is not a plug-in of this kind" \
  --dll ksproxy.ax
expect 2 "bdaext-probe: cannot load *text.dll (error 193): it is not a 64-bit Windows DLL" --dll "$dir/text.dll"
expect 2 "bdaext-probe: cannot load *plugin-32-bit.dll (error 193): it is not a 64-bit Windows DLL" --dll "$thirty_two_bit"
# The plug-in with its import of ksproxy.ax renamed to a module that is nowhere.
LC_ALL=C perl -0777 -pe 's/ksproxy\.ax/ksproxz.ax/g' <BdaExtOrlisk.dll >"$dir/needs-missing.dll"
expect 2 "bdaext-probe: cannot load *needs-missing.dll (error 126): a module it needs is not found beside it or in the system's folders" \
  --dll "$dir/needs-missing.dll"
expect 2 "bdaext-probe: --list takes no value (\"--list=yes\"): give --list alone, or leave it out (bdaext-probe --help shows the options)" \
  --list=yes
expect 3 "bdaext-probe: the program crashed: exception 0xC0000005 at *crashing-plugin.dll+0x*" --dll "$crashing"
expect 2 "bdaext-probe: unknown option --frequency (bdaext-probe --help shows the options)" --frequency 11
expect 2 "bdaext-probe: --diseqc \"E0 1G\": \"1G\" is not a hexadecimal byte (bdaext-probe --diseqc help lists the commands)" \
  --diseqc "E0 1G"
expect 2 "bdaext-probe: --diseqc \"switch 5 vertical low\": LNB 5 is out of range: a committed switch has LNB 1 to 4 (bdaext-probe --diseqc help lists the commands)" \
  --diseqc "switch 5 vertical low"
expect 2 "bdaext-probe: --repeat goes with --diseqc (bdaext-probe --help shows the options)" --repeat 2

# Each option given last without its value, out of its range, and twice: a sentence and exit 2.
# refused SENTENCE ARGS...: the options' hint follows the sentence.
refused() {
  local sentence=$1
  shift
  expect 2 "bdaext-probe: $sentence (bdaext-probe --help shows the options)" "$@"
}
for option in --device --dll --diseqc --repeat --pause --remote --record --timeline; do
  refused "$option needs a value" --json "$option"
done
refused "--device 256: expected a tuner number from 0 to 255" --device 256
refused "--device -1: expected a tuner number from 0 to 255" --device -1
refused "--repeat 0: expected a count from 1 to 16" --diseqc "E0 10 38 F0" --repeat 0
refused "--repeat 17: expected a count from 1 to 16" --diseqc "E0 10 38 F0" --repeat 17
refused "--pause -1: expected milliseconds from 0 to 1000" --diseqc "E0 10 38 F0" --pause -1
refused "--pause 1001: expected milliseconds from 0 to 1000" --diseqc "E0 10 38 F0" --pause 1001
refused "--remote 0: expected seconds from 1 to 3600" --remote 0
refused "--remote 3601: expected seconds from 1 to 3600" --remote 3601
refused "--dll needs a path" --dll ""
refused "--record needs a file name" --record ""
expect 2 "bdaext-probe: --diseqc \"E0 10 38 F0 00 00 00 00 00 00 00 00 00\": * (bdaext-probe --diseqc help lists the commands)" \
  --diseqc "E0 10 38 F0 00 00 00 00 00 00 00 00 00"
refused "--device is given twice" --device 0 --device 1
refused "--dll is given twice" --dll BdaExtOrlisk.dll --dll BdaExtOrlisk.dll
refused "--diseqc is given twice" --diseqc "E0 10 38 F0" --diseqc "E0 10 38 F1"
refused "--repeat is given twice" --diseqc "E0 10 38 F0" --repeat 2 --repeat 3
refused "--pause is given twice" --diseqc "E0 10 38 F0" --pause 20 --pause 20
refused "--remote is given twice" --remote 5 --remote 10
refused "--record is given twice" --record "$dir/a.json" --record "$dir/b.json"
refused "--list is given twice" --list --list
refused "--json is given twice" --json --json
refused "--help is given twice" --help -h
refused "--help is given twice" /? --help
refused "--timeline is given twice" --timeline "$dir/a.html" --timeline "$dir/b.html"
refused "--version is given twice" --version --version
# A value forgotten before --timeline is not taken for a path named "--timeline".
refused "--dll needs a value" --dll --timeline "$dir/probe.html"
refused "--record needs a value" --record --timeline "$dir/probe.html"

# The same file as the recording and the page, or either as the plug-in DLL: refused before the DLL is
# loaded or anything written, in whatever spelling.
printf 'the last recording\n' >"$dir/same.json"
expect 2 "bdaext-probe: --record and --timeline name the same file $dir/same.json: give each its own name" \
  --record "$dir/same.json" --timeline "$dir/same.json"
expect 2 "bdaext-probe: --record and --timeline name the same file $dir/./same.json: give each its own name" \
  --record "$dir/same.json" --timeline "$dir/./same.json"
expect 2 "bdaext-probe: --record and --timeline name the same file $dir/sub/../new.json: give each its own name" \
  --record "$dir/new.json" --timeline "$dir/sub/../new.json"
expect 2 "bdaext-probe: --timeline BdaExtOrlisk.dll is the plug-in DLL the probe loads: give the file another name" \
  --timeline BdaExtOrlisk.dll
if [[ $(cat "$dir/same.json") != "the last recording" ]]; then
  echo "FAIL: a refused run changed $dir/same.json"
  failures=$((failures + 1))
fi

# A recording that cannot be written is said before the plug-in is loaded or any tuner looked for;
# one that can is tried without leaving a file behind.
expect 2 "bdaext-probe: cannot write the recording to $dir/no-such-folder/probe.json: No such file or directory" \
  --record "$dir/no-such-folder/probe.json"
expect 2 "bdaext-probe: cannot write the recording to $dir: it is a folder" --record "$dir"
expect 1 "$no_tuner" --record "$dir/probe.json" --diseqc "E0 10 38 F0"
if [[ -e $dir/probe.json ]]; then
  echo "FAIL: --record left $dir/probe.json behind on a machine without a tuner"
  failures=$((failures + 1))
fi
# A file already there stays whole when nothing is recorded: no tuner, a plug-in that crashes.
printf 'the last recording\n' >"$dir/kept.json"
expect 1 "$no_tuner" --record "$dir/kept.json"
expect 3 "bdaext-probe: the program crashed: *" --dll "$crashing" --record "$dir/kept.json"
if [[ $(cat "$dir/kept.json") != "the last recording" ]]; then
  echo "FAIL: a run that recorded nothing changed $dir/kept.json: $(head -c 200 "$dir/kept.json")"
  failures=$((failures + 1))
fi

# So is a timeline page, one file per tuner as the recordings are.
expect 2 "bdaext-probe: cannot write the timeline to $dir/no-such-folder/probe.html: No such file or directory" \
  --timeline "$dir/no-such-folder/probe.html"
expect 1 "$no_tuner" --timeline "$dir/probe.html" --remote 1
if [[ -e $dir/probe.html ]]; then
  echo "FAIL: --timeline left $dir/probe.html behind on a machine without a tuner"
  failures=$((failures + 1))
fi

# A recording and a page in a folder with a name in any script: written or refused there, the name
# shown whole.
mkdir -p "$dir/Дмитрий 名"
expect 2 "bdaext-probe: cannot write the recording to $dir/Дмитрий 名/нет/probe.json: No such file or directory" \
  --record "$dir/Дмитрий 名/нет/probe.json"
expect 1 "$no_tuner" --record "$dir/Дмитрий 名/probe.json" --timeline "$dir/Дмитрий 名/päge 名.html"

# A crash with --timeline says that no page was written, and that the file already at its name (the
# page of an earlier run) is kept: it is, byte for byte.
expect 3 "bdaext-probe: the program crashed: exception 0xC0000005 at *crashing-plugin.dll+0x*; no timeline page was written" \
  --dll "$crashing" --timeline "$dir/crash.html"
printf 'an earlier page\n' >"$dir/crash.html"
expect 3 "bdaext-probe: the program crashed: exception 0xC0000005 at *crashing-plugin.dll+0x*; no timeline page was written (the file already at $dir/crash.html is kept)" \
  --dll "$crashing" --timeline "$dir/crash.html"
if [[ $(cat "$dir/crash.html") != "an earlier page" ]]; then
  echo "FAIL: a crash changed the earlier page $dir/crash.html: $(head -c 200 "$dir/crash.html")"
  failures=$((failures + 1))
fi

# --version: the project's version on stdout, exit 0; the file's version resource says the same.
version=$(wine ./bdaext-probe.exe --version 2>&1 </dev/null | tr -d '\r')
if [[ $version != "bdaext-probe $BDAEXT_VERSION" ]]; then
  echo "FAIL: --version printed: $version"
  failures=$((failures + 1))
fi
resources=$(x86_64-w64-mingw32-windres -i bdaext-probe.exe -O rc 2>&1)
if [[ $resources != *"VALUE \"FileVersion\", \"$BDAEXT_VERSION\""* || $resources != *"FILEVERSION ${BDAEXT_VERSION//./, }, 0"* ||
      $resources != *"VALUE \"OriginalFilename\", \"bdaext-probe.exe\""* ]]; then
  echo "FAIL: bdaext-probe.exe has no version resource of $BDAEXT_VERSION: $(head -c 300 <<<"$resources")"
  failures=$((failures + 1))
fi

# --json names the plug-in by its file alone, not by the folder it is in (the user's).
first=$(wine ./bdaext-probe.exe --json 2>/dev/null </dev/null | tr -d '\r' | head -n 1)
if [[ $first != '{"deviceControlTraced":true,"dll":"BdaExtOrlisk.dll","event":"probe"}' ]]; then
  echo "FAIL: --json began with: $first"
  failures=$((failures + 1))
fi

# --help: the usage on stdout, exit 0, naming the plug-in loaded when --dll is not given and where.
help=$(wine ./bdaext-probe.exe --help 2>/dev/null | tr -d '\r')
if [[ $(head -n 1 <<<"$help") != "usage: bdaext-probe "* || $help != *"--record FILE "* || $help != *"--timeline FILE.html "* ||
  $help != *"--dll PATH "*"the plug-in DLL (default: BdaExtOrlisk.dll beside this program)"* ||
  $help != *"Exit codes: 0 "*" 1 "*"2 "*" 3 "*"130 interrupted (Ctrl-C)"* ]]; then
  echo "FAIL: --help printed: $(head -n 1 <<<"$help")"
  failures=$((failures + 1))
fi

# --diseqc help: the command names on stdout, exit 0, nothing probed.
wine ./bdaext-probe.exe --diseqc help >"$dir/stdout" 2>/dev/null </dev/null
status=$?
names=$(tr -d '\r' <"$dir/stdout")
if [[ $status != 0 || $(head -n 1 <<<"$names") != "DiSEqC commands by name"* || $names != *"usals SAT at LAT LON"* ]]; then
  echo "FAIL: --diseqc help exited $status and printed: $(head -n 1 <<<"$names")"
  failures=$((failures + 1))
fi

# --json: JSON lines on stdout, the result last.
last=$(wine ./bdaext-probe.exe --json 2>/dev/null | tr -d '\r' | tail -n 1)
if [[ $last != '{"event":"result","exitCode":1,"message":"no tuner found: '* ]]; then
  echo "FAIL: --json ended with: $last"
  failures=$((failures + 1))
fi

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case answered as expected"
