#!/bin/sh
# Runs the page test with no network at all where the machine lets a process have a network
# namespace of its own (only loopback, for the browser's driver), and otherwise with the browser's
# offline emulation alone. Usage: run.sh page_test.py ARGS...
if unshare -n true 2>/dev/null; then
  exec unshare -n sh -c 'ip link set lo up && BDAEXT_PAGE_NETNS=1 exec /usr/bin/python3 "$@"' sh "$@"
fi
exec /usr/bin/python3 "$@"
