#!/usr/bin/env bash
# Sets up, builds and starts Padlume under Wine: on the user's X display when
# there is one, otherwise on a virtual display (then a screenshot of the
# screen is written to build/run-screen.png every few seconds).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PADLUME_BUILD:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" windows
. "$root/scripts/winenv.sh"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  export WINEPREFIX="$build/wineprefix-run" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=zh_CN.UTF-8
  exec wine "$build/windows/bin/Padlume.exe" "$@"
fi
winenv_start "$build/windows-run" "${PADLUME_SCREEN:-1366x768}"
trap winenv_stop EXIT
echo "Padlume runs on the virtual display $DISPLAY (Win+A locks; see build/run-screen.png)."
wine "$build/windows/bin/Padlume.exe" "$@" &
while kill -0 $! 2>/dev/null; do
  import -display "$DISPLAY" -window root "$build/run-screen.png" 2>/dev/null || true
  sleep 5
done
