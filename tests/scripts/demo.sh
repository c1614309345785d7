#!/usr/bin/env bash
# scripts/demo --native --json, as a user pipes it into another program: the standard output holds
# the simulator's JSON lines and nothing else, and only the native build is made (nothing of the
# Windows build is configured or built). Usage: demo.sh SOURCE-TREE BUILD-ROOT (whose native/ is
# this build).
set -u
source_tree=$1
build_root=$2
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
BDAEXT_DEMO_BUILD=$build_root "$source_tree/scripts/demo" --native --json >"$out" 2>"$err" </dev/null
status=$?
failures=0
if [[ $status != 0 ]]; then
  echo "FAIL: scripts/demo --native --json exited $status; stderr:"
  sed 's/^/  /' "$err"
  failures=1
fi
if [[ ! -s $out ]] || grep -qv '^{.*}$' "$out"; then
  echo "FAIL: the standard output holds more than JSON lines:"
  grep -v '^{.*}$' "$out" | head -n 5 | sed 's/^/  /'
  failures=1
fi
if [[ $(tail -n 1 "$out") != '{"commands":{},"event":"summary",'* ]]; then
  echo "FAIL: the JSON does not end with the summary: $(tail -n 1 "$out")"
  failures=1
fi
if grep -q "$build_root/windows\|preset windows\|BdaExtOrlisk.dll ==" "$out" "$err"; then
  echo "FAIL: --native made the Windows build too:"
  grep "$build_root/windows\|preset windows" "$out" "$err" | head -n 3 | sed 's/^/  /'
  failures=1
fi
# A scenario named from the user's own folder (in Cyrillic, with a space) is that folder's file.
folder=$(mktemp -d)
trap 'rm -rf "$out" "$err" "$folder"' EXIT
mkdir "$folder/мой каталог"
cp "$source_tree/examples/volume-held.json" "$folder/мой каталог/mine.json"
(cd "$folder/мой каталог" && BDAEXT_DEMO_BUILD=$build_root "$source_tree/scripts/demo" --native mine.json) \
  >"$out" 2>"$err" </dev/null
status=$?
if [[ $status != 0 ]] || ! grep -q 'OnCommand "VOL+"' "$out"; then
  echo "FAIL: scripts/demo --native mine.json from the file's own folder exited $status; stderr:"
  sed 's/^/  /' "$err"
  failures=1
fi
# So is a build folder: "." from this build's root is this build, not the project's own folder.
(cd "$build_root" && BDAEXT_DEMO_BUILD=. "$source_tree/scripts/demo" --native "$folder/мой каталог/mine.json") \
  >"$out" 2>"$err" </dev/null
status=$?
if [[ $status != 0 || -e $source_tree/native ]] || ! grep -q 'OnCommand "VOL+"' "$out"; then
  echo "FAIL: BDAEXT_DEMO_BUILD=. from $build_root exited $status$([[ -e $source_tree/native ]] && echo ", building into $source_tree/native"); stderr:"
  sed 's/^/  /' "$err"
  failures=1
fi
((failures == 0)) && echo "scripts/demo --native --json: JSON alone, the native build alone; a scenario from the current folder"
exit "$failures"
