#!/bin/sh
# Runs a test program with the openbox window manager on the X display of
# the environment, which must be the test's own (xvfb-run -a): what stacks
# the windows, places them and minimises them is then a real window manager.
#   underwindowmanager.sh <program> [arguments...]
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
# Until openbox has taken the display (it names itself on the root window).
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 400 ] || ! kill -0 "$manager" 2>/dev/null; then
    echo "openbox did not start" >&2
    kill "$manager" 2>/dev/null
    exit 1
  fi
  sleep 0.05
done
"$@"
status=$?
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
exit $status
