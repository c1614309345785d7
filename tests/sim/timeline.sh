#!/bin/sh
# --timeline in whichever build runs it, read from the chart's data in the page: the page of a DiSEqC
# example with repeats holds each of its eight transmissions and four SendDiSEqC calls; that of an
# altered recording replayed with --check (exit 4) holds the difference, its sentence that of stderr;
# and the pages of the recordings of uneven reads, on the pin road and on the filter road, mark each
# poll whose line says fewer bytes came back, and only those.
# Usage: timeline.sh EXAMPLE ALTERED-RECORDING UNEVEN-PIN UNEVEN-FILTER SIMULATOR [ARGS...]
example=$1
altered=$2
uneven_pin=$3
uneven_filter=$4
shift 4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The chart's elements as "KIND<tab>MARKS<tab>TRACE LINE", one a line, read from the page's data.
elements() {
  python3 - "$1" <<'EOF'
import json, re, sys
page = open(sys.argv[1], encoding='utf-8').read()
found = re.search(r'<script type="application/json" id="timeline-data">(.*?)</script>', page, re.S)
for element in json.loads(found.group(1))['elements'] if found else []:
    print(element['kind'] + '\t' + ' '.join(element.get('marks', [])) + '\t' + element['trace'])
EOF
}
tab=$(printf '\t')

"$@" --timeline "$dir/example.html" "$example" >/dev/null
status=$?
elements "$dir/example.html" >"$dir/example.txt"
transmissions=$(grep -c "^transmission$tab" "$dir/example.txt")
calls=$(grep -c "^host-call$tab$tab\[[ 0-9.]* ms\] host   SendDiSEqC -> true" "$dir/example.txt")
if [ "$status" -ne 0 ] || [ "$transmissions" != 8 ] || [ "$calls" != 4 ] ||
   ! tail -n 1 "$dir/example.html" | grep -q '</html>'; then
  fail "--timeline $example: exit $status, $transmissions transmissions, $calls SendDiSEqC calls"
fi

"$@" --check --timeline "$dir/altered.html" "$altered" >/dev/null 2>"$dir/stderr"
status=$?
sentence=$(tr -d '\r' <"$dir/stderr")
elements "$dir/altered.html" >"$dir/altered.txt"
differences=$(grep -c "^difference$tab" "$dir/altered.txt")
if [ "$status" -ne 4 ] || [ "$differences" != 1 ] || ! grep -qxF "difference$tab$tab$sentence" "$dir/altered.txt"; then
  fail "--check --timeline $altered: exit $status, $differences differences"
fi

for recording in "$uneven_pin" "$uneven_filter"; do
  "$@" --check --timeline "$dir/uneven.html" "$recording" >"$dir/uneven.trace"
  status=$?
  elements "$dir/uneven.html" >"$dir/uneven.txt"
  # Each line that says so, and no other, is a short poll's element.
  tr -d '\r' <"$dir/uneven.trace" | grep ' bytes returned) S_OK' >"$dir/short-lines.txt"
  grep "^[^$tab]*${tab}[^$tab]*short" "$dir/uneven.txt" | cut -f 3 >"$dir/short-marks.txt"
  if [ "$status" -ne 0 ] || [ ! -s "$dir/short-lines.txt" ] ||
     ! cmp -s "$dir/short-lines.txt" "$dir/short-marks.txt"; then
    fail "--check --timeline $recording: exit $status, $(wc -l <"$dir/short-lines.txt") short lines," \
         "$(wc -l <"$dir/short-marks.txt") marked short"
  fi
done
[ "$failures" -eq 0 ] && echo "every page as its run"
exit "$failures"
