#!/usr/bin/env bash
# Runs one Windows program under Wine on a screen whose size can change while
# it runs. Xvfb offers a single mode, so the program runs on a nested Xephyr
# with RandR (-resizeable lists the usual modes from 160x160 to 1600x1200;
# `xrandr -s WxH` picks one, and Wine follows at once, without sending
# WM_DISPLAYCHANGE). Rotation (`xrandr -o`) ends Xephyr: a portrait mode such
# as 480x640 stands in for a rotated screen. Like with-two-monitors.sh it
# ends the prefix's Wine session first and hands the prefix back afterwards.
# Expects what winenv_start sets: DISPLAY, WINEPREFIX and the Wine settings.
#   with-resizable-screen.sh PROGRAM [ARGS...]
# PADLUME_RESIZABLE_SCREEN gives the first size (default 1024x768).
set -u
here=$(cd "$(dirname "$0")" && pwd)
outer=${DISPLAY:?needs the display of winenv_start}
first=${PADLUME_RESIZABLE_SCREEN:-1024x768}

n=$(( ${outer#:} + 60 ))
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done

wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
Xephyr ":$n" -screen "$first" -resizeable +extension RANDR -nolisten tcp </dev/null >/dev/null 2>&1 &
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
wineserver -p </dev/null >/dev/null 2>&1
exit $rc
