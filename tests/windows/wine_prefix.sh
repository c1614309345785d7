#!/bin/sh
# Makes the Wine prefix of the Windows tests on first use (WINEPREFIX, from ctest) and waits until
# Wine has written it out, so that the tests that follow find it complete. An existing prefix is
# left as it is, even while other programs use it. Wine tells of its first run on the terminal (the
# configuration directory it creates, the 32-bit half it lacks): that goes to a log beside the
# prefix, shown only when the prefix cannot be made.
set -eu
if [ -f "$WINEPREFIX/system.reg" ]; then
  echo "Wine prefix $WINEPREFIX is ready"
  exit 0
fi
echo "Creating the Wine prefix $WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
log=${WINEPREFIX%/}.log
if ! { wineboot -i && wineserver -w; } >"$log" 2>&1 || [ ! -f "$WINEPREFIX/system.reg" ]; then
  cat "$log" >&2
  echo "Could not create the Wine prefix $WINEPREFIX (Wine's output above, also in $log)" >&2
  exit 1
fi
