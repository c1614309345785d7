#!/bin/sh
# Makes the Wine prefix of the Windows tests on first use (WINEPREFIX, from ctest) and waits until
# Wine has written it out, so that the tests that follow find it complete. An existing prefix is
# left as it is, even while other programs use it.
set -eu
if [ -f "$WINEPREFIX/system.reg" ]; then
  echo "Wine prefix $WINEPREFIX is ready"
  exit 0
fi
echo "Creating the Wine prefix $WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
wineboot -i
wineserver -w
test -f "$WINEPREFIX/system.reg"
