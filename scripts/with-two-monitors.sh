#!/usr/bin/env bash
# Runs one Windows program under Wine with two monitors side by side.
# Wine sees two monitors only on a nested Xephyr with +xinerama (not on
# Xvfb +xinerama), and it reads the monitors when its desktop process
# starts, so this script ends the Wine session of the prefix, starts Xephyr
# inside the current display, runs the program there and afterwards hands
# the prefix back to a persistent wineserver on the original display.
# Expects what winenv_start sets: DISPLAY, WINEPREFIX and the Wine settings.
#   with-two-monitors.sh PROGRAM [ARGS...]
# PADLUME_MONITORS gives the two screens (default 800x600 and 640x480).
set -u
here=$(cd "$(dirname "$0")" && pwd)
outer=${DISPLAY:?needs the display of winenv_start}
read -r first second <<<"${PADLUME_MONITORS:-800x600 640x480}"

n=$(( ${outer#:} + 50 ))
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done

wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
Xephyr ":$n" -screen "$first" -screen "$second" +xinerama -extension RANDR -nolisten tcp </dev/null >/dev/null 2>&1 &
xephyr=$!
for _ in $(seq 1 100); do
  xdpyinfo -display ":$n" >/dev/null 2>&1 && break
  sleep 0.1
done
xcompmgr -d ":$n" </dev/null >/dev/null 2>&1 &
compositor=$!

DISPLAY=":$n" wineserver -p </dev/null >/dev/null 2>&1
DISPLAY=":$n" "$here/wine-run.sh" "$@"
rc=$?

wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
kill "$compositor" "$xephyr" >/dev/null 2>&1
wait "$compositor" "$xephyr" 2>/dev/null
# Started apart from our output so that CTest does not wait for it.
wineserver -p </dev/null >/dev/null 2>&1
exit $rc
