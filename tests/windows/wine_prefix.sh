#!/bin/sh
# Makes the Wine prefix of the Windows tests on first use (WINEPREFIX, from ctest) and waits until
# Wine has written it out, so that the tests that follow find it complete. An existing prefix is
# left as it is, even while other programs use it. Wine tells of its first run on the terminal (the
# configuration directory it creates, the 32-bit half it lacks): that goes to a log beside the
# prefix, shown only when the prefix cannot be made.
set -eu

# Wine's server ends as soon as its last program does, and a program that starts while it is ending
# fails ("recvmsg: Connection reset by peer"). Under load that happens between two tests. So one
# server that stays 30 s after its last program serves the whole run.
persistence=-p30

# Whether this prefix's server runs already with that persistence (an earlier run's): Wine names the
# server's directory after the prefix's device and inode.
server_stays() {
  dir=$(printf 'server-%x-%x' $(stat -L -c '%d %i' "$WINEPREFIX"))
  for pid in $(pgrep -x wineserver64 || pgrep -x wineserver || true); do
    case $(readlink "/proc/$pid/cwd" 2>/dev/null) in
      */"$dir") tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q -- " $persistence" && return 0 ;;
    esac
  done
  return 1
}

# A server that runs already and ends with its last program is waited for first, within a bound.
# The prefix's own programs (services, the RPC server) live as long as the server. Whichever program
# starts them first hands them its output, and a test whose output they hold does not end for ctest
# until they do. So wineboot starts them here, with no test's output.
keep_server() {
  for attempt in 1 2 3; do
    if server_stays || wineserver "$persistence" </dev/null >/dev/null 2>&1; then
      wineboot </dev/null >/dev/null 2>&1 || true
      echo "Wine's server stays for the run"
      return 0
    fi
    timeout 20 wineserver -w </dev/null >/dev/null 2>&1 || true
  done
  echo "Wine's server is serving other programs; the tests share it as it is"
}

if [ -f "$WINEPREFIX/system.reg" ]; then
  echo "Wine prefix $WINEPREFIX is ready"
  keep_server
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
keep_server
