#!/bin/sh
# --timeline in whichever build runs it: the page of a DiSEqC example with repeats holds each of its
# eight transmissions and four SendDiSEqC calls, and that of an altered recording replayed with
# --check (exit 4) holds the difference, its sentence that of stderr.
# Usage: timeline.sh EXAMPLE ALTERED-RECORDING SIMULATOR [ARGS...]
example=$1
altered=$2
shift 2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
count() { grep -o "data-kind=\"$1\"" "$2" | wc -l | tr -d ' '; }

"$@" --timeline "$dir/example.html" "$example" >/dev/null
status=$?
if [ "$status" -ne 0 ] || [ "$(count transmission "$dir/example.html")" != 8 ] ||
   [ "$(grep -c 'data-trace="\[[ 0-9.]* ms\] host   SendDiSEqC -&gt; true' "$dir/example.html")" != 4 ] ||
   ! tail -n 1 "$dir/example.html" | grep -q '</html>'; then
  echo "FAIL: --timeline $example: exit $status, $(count transmission "$dir/example.html") transmissions"
  failures=$((failures + 1))
fi

"$@" --check --timeline "$dir/altered.html" "$altered" >/dev/null 2>"$dir/stderr"
status=$?
sentence=$(tr -d '\r' <"$dir/stderr" | sed 's/&/\&amp;/g; s/"/\&quot;/g; s/</\&lt;/g; s/>/\&gt;/g')
if [ "$status" -ne 4 ] || [ "$(count difference "$dir/altered.html")" != 1 ] ||
   ! grep -qF "data-trace=\"$sentence\"" "$dir/altered.html"; then
  echo "FAIL: --check --timeline $altered: exit $status, $(count difference "$dir/altered.html") differences"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "both pages as their runs"
exit "$failures"
