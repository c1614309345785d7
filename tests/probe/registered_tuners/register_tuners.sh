#!/bin/sh
# Registers fake tuners in the Wine prefix WINEPREFIX as a tuner's driver registers its filter: the
# fake tuners' COM server under its CLSID, and one entry per tuner under the BDA network tuner
# category, with the friendly name and device path a host reads and the words that tell the fake
# tuner which one it is. Entries registered before are removed first, so the prefix lists exactly
# these, in this order.
# Usage: register_tuners.sh SERVER.DLL CLSID [NAME PATH WORDS]... (an empty NAME or PATH: none)
set -eu
server=$1
clsid=$2
shift 2

# KSCATEGORY_BDA_NETWORK_TUNER, written out here as the system names it, apart from the probe's own.
category='{71985F48-1CA1-11D3-9CC8-00C04F7971E0}'
tuners="HKEY_CLASSES_ROOT\\CLSID\\$category\\Instance"

# One line of the file, as it is (sh's echo would read its backslashes).
line() { printf '%s\n' "$1"; }

# A .reg file's string: backslashes and quotes escaped.
reg_string() { printf '"%s"' "$(printf '%s' "$1" | sed 's/\\/\\\\/g; s/"/\\"/g')"; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
{
  line 'Windows Registry Editor Version 5.00'
  line ''
  line "[-$tuners]"
  line ''
  line "[HKEY_CLASSES_ROOT\\CLSID\\$clsid]"
  line '@="bdaext fake tuner"'
  line "[HKEY_CLASSES_ROOT\\CLSID\\$clsid\\InprocServer32]"
  line "@=$(reg_string "$(winepath -w "$server" 2>/dev/null)")"
  line '"ThreadingModel"="Both"'
  index=0
  while [ $# -ge 3 ]; do
    line ''
    line "[$tuners\\tuner-$(printf '%02d' $index)]"
    # An empty name or path is a value the driver does not give.
    [ -z "$1" ] || line "\"FriendlyName\"=$(reg_string "$1")"
    [ -z "$2" ] || line "\"DevicePath\"=$(reg_string "$2")"
    line "\"CLSID\"=$(reg_string "$clsid")"
    line "\"FakeTuner\"=$(reg_string "$3")"
    shift 3
    index=$((index + 1))
  done
} >"$dir/tuners.txt"
# Version 5 files are UTF-16, so that a tuner's name may be any text.
{ printf '\377\376'; sed 's/$/\r/' "$dir/tuners.txt" | iconv -f UTF-8 -t UTF-16LE; } >"$dir/tuners.reg"
wine reg import "$(winepath -w "$dir/tuners.reg" 2>/dev/null)" </dev/null >"$dir/log" 2>&1 || {
  cat "$dir/log" >&2
  echo "register_tuners.sh: wine reg import failed" >&2
  exit 1
}
