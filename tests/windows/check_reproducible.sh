#!/usr/bin/env bash
# Builds the shipping DLL and the probe twice more, from two copies of the source tree at other
# paths, one with its build folder inside the copy and one with it elsewhere, and compares
# BdaExtOrlisk.dll, BdaExtOrlisk.dll.debug and bdaext-probe.exe byte for byte with those of the build
# under test: the same sources must give the same files wherever they are built. The copies hold the
# files git tracks or would track, as they are in the working tree. Exits 0 when all three agree, 1
# when not (the copies are then kept), 77 when the source tree is not a git checkout.
#   check_reproducible.sh SOURCE_DIR BUILT_DLL WORK_DIR
set -euo pipefail
source_dir=$(realpath "$1")
built_dll=$(realpath "$2")
work=$3

if ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "$source_dir is not a git checkout: nothing to copy the sources by"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

copy_sources() {
  local destination=$1
  mkdir -p "$destination"
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -f "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | tar -C "$destination" -xf -
}

# Two builds, each with its own source path and build folder.
sources=("$work/first/BdaExtOrlisk" "$work/a-second-copy/of/the/sources")
builds=("$work/first/BdaExtOrlisk/build/windows" "$work/elsewhere/out")
for i in 0 1; do
  copy_sources "${sources[i]}"
  echo "Building ${sources[i]} in ${builds[i]}"
  log=$work/build-$i.log
  if ! (cd "${sources[i]}" && cmake --preset windows -B "${builds[i]}" &&
    cmake --build "${builds[i]}" --target BdaExtOrlisk bdaext-probe) >"$log" 2>&1; then
    cat "$log"
    echo "the build failed; it is kept in $work"
    exit 1
  fi
done

status=0
for file in BdaExtOrlisk.dll BdaExtOrlisk.dll.debug tools/probe/bdaext-probe.exe; do
  reference=$(dirname "$built_dll")/$file
  sha256sum "$reference" "${builds[0]}/$file" "${builds[1]}/$file"
  for i in 0 1; do
    if ! cmp -s "$reference" "${builds[i]}/$file"; then
      echo "DIFFERENT: ${builds[i]}/$file and $reference"
      cmp -l "$reference" "${builds[i]}/$file" | head -n 10 || true
      status=1
    fi
  done
done
if ((status == 0)); then
  echo "identical: BdaExtOrlisk.dll, BdaExtOrlisk.dll.debug and bdaext-probe.exe from three source paths and build folders"
  rm -rf "$work"
else
  echo "the builds are kept in $work"
fi
exit "$status"
