#!/usr/bin/env bash
# scripts/snapshot in the plain native build, on a scenario, an altered recording and two of the
# tests' scripts (the hang's and the error cases, whose runs name temporary files): what it keeps is
# the tools' output byte for byte, with the exit code, and the page; the scripts get the tools'
# answers through the shims; two takes are the same file for file; the machine's folders are masked;
# compare finds a line changed, a file gone and one added, and says where; a take into a folder that
# exists is refused.
# Usage: snapshot.sh SOURCE-TREE BUILD-ROOT (whose native/ is this build).
set -u
source_tree=$1
build_root=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
snapshot=$source_tree/scripts/snapshot
scenario=examples/volume-held.json
altered=tests/sim/altered/key-changed.json

take() {
  "$snapshot" take "$1" --only native --builds "$build_root" -j 2 "$source_tree/$scenario" "$source_tree/$altered" hang \
    error-cases >"$dir/take.out" 2>&1 || fail "take $1 exited $?: $(cat "$dir/take.out")"
  # A note says a script did not pass with the shims standing for the tools.
  ! grep '^note:' "$dir/take.out" || fail "take $1: notes"
}
take "$dir/a"
take "$dir/b"

# The trace as the simulator writes it, and its exit code; a recording's --check with its sentence,
# and the page it drew; no --check of a scenario.
sim=$build_root/native/tools/sim/bdaext-sim
(cd "$source_tree" && "$sim" "$scenario") >"$dir/trace" 2>/dev/null
cmp -s "$dir/trace" "$dir/a/native/examples/volume-held.trace.stdout" || fail "the kept trace is not the simulator's"
[[ $(cat "$dir/a/native/examples/volume-held.trace.exit") == 0 ]] || fail "the trace's exit code is not 0"
[[ $(cat "$dir/a/native/tests/sim/altered/key-changed.check.exit") == 4 ]] || fail "--check of $altered is not exit 4"
grep -q "^bdaext-sim: $altered: the replay differs at event 15 " "$dir/a/native/tests/sim/altered/key-changed.check.stderr" ||
  fail "--check of $altered: no sentence on stderr"
grep -q '</html>' "$dir/a/native/tests/sim/altered/key-changed.check-timeline.html" || fail "no page of --check --timeline"
[[ ! -e $dir/a/native/examples/volume-held.check.exit ]] || fail "--check was run on a scenario"
# The hang's runs, by the shim: exit 5, the scenario's path masked in the sentence.
grep -lqx 5 "$dir"/a/native/hang/*.exit || fail "no run of the hang's script exited 5"
grep -q '^bdaext-sim: <root>/examples/power-off.json: the simulation hangs at 1500.0 ms' "$dir"/a/native/hang/*.stderr ||
  fail "the hang's sentence does not name <root>/examples/power-off.json"
# An error case's file, in the temporary folder under the name mktemp gave it.
grep -qxF 'bdaext-sim: <tmp>/tmp.XXXXXXXXXX/missing.json: cannot be read: No such file or directory' \
  "$dir"/a/native/error-cases/bdaext-sim.missing.json.*.stderr || fail "the error case of a missing file is not kept masked"
if grep -rlF -e "$source_tree" -e "${TMPDIR:-/tmp}/bdaext-snapshot-" "$dir/a"; then
  fail "the files above name the machine's folders"
fi

"$snapshot" compare "$dir/a" "$dir/b" >"$dir/same" 2>&1
status=$?
[[ $status == 0 && $(cat "$dir/same") =~ ^[0-9]+\ files\ compared:\ no\ difference$ ]] ||
  fail "two takes: compare exited $status: $(head -n 5 "$dir/same")"

# One line changed, a file gone, one added.
sed -i '3s/host /HOST /' "$dir/b/native/examples/volume-held.trace.stdout"
rm "$dir/b/native/tests/sim/altered/key-changed.seed.stderr"
echo new >"$dir/b/native/examples/new.stdout"
"$snapshot" compare "$dir/a" "$dir/b" >"$dir/differs" 2>&1
status=$?
expected="differs: native/examples/volume-held.trace.stdout
  line 3:
    - [       0.0 ms] host   BdaExt_CreateInstance2\\n
    + [       0.0 ms] HOST   BdaExt_CreateInstance2\\n"
[[ $status == 1 ]] || fail "compare of a changed snapshot exited $status"
grep -qxF "only in $dir/a: native/tests/sim/altered/key-changed.seed.stderr" "$dir/differs" || fail "the file gone is not said"
grep -qxF "only in $dir/b: native/examples/new.stdout" "$dir/differs" || fail "the file added is not said"
[[ $(grep -A 3 '^differs:' "$dir/differs") == "$expected" ]] || fail "the changed line is not shown as expected"
grep -qx '3 of [0-9]* files differ' "$dir/differs" || fail "no count of the files that differ"

# A folder that exists is never taken over.
"$snapshot" take "$dir/a" --only native >"$dir/again" 2>&1
status=$?
[[ $status == 2 && $(cat "$dir/again") == "snapshot: $dir/a exists already: "* ]] || fail "a take into $dir/a: exit $status: $(cat "$dir/again")"

((failures == 0)) && echo "scripts/snapshot: the tools' output kept as written, two takes the same, differences found"
((failures != 0)) && cat "$dir/differs"
exit $((failures != 0))
