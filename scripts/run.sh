#!/usr/bin/env bash
# Sets up, builds and starts Padlume under Wine: on the user's X display when
# there is one, otherwise on a virtual display. A virtual display can be seen
# and used with a VNC viewer (x11vnc serves it on 127.0.0.1 only, without a
# password), and a screenshot of it is written to build/run-screen.png every
# few seconds. PADLUME_VNC_PORT picks the port (default: the first free one
# from 5900).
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
vnc_pid=""
stop_all() {
  [ -n "$vnc_pid" ] && kill "$vnc_pid" >/dev/null 2>&1
  winenv_stop
}
trap stop_all EXIT

# A VNC server on the virtual display, reachable from this machine only.
vnc_port=""
if command -v x11vnc >/dev/null 2>&1; then
  vnc_out="$build/windows-run/x11vnc.out"
  port_args=()
  [ -n "${PADLUME_VNC_PORT:-}" ] && port_args=(-rfbport "$PADLUME_VNC_PORT")
  : >"$vnc_out"
  x11vnc -display "$DISPLAY" -localhost -noipv6 -nopw -forever -shared -quiet "${port_args[@]}" \
    >"$vnc_out" 2>"$build/windows-run/x11vnc.log" &
  vnc_pid=$!
  for _ in $(seq 1 100); do
    vnc_port=$(sed -n 's/^PORT=\([0-9]*\)$/\1/p' "$vnc_out")
    [ -n "$vnc_port" ] && break
    kill -0 "$vnc_pid" 2>/dev/null || break
    sleep 0.1
  done
fi
echo "Padlume runs on the virtual display $DISPLAY (Win+A locks; see build/run-screen.png)."
if [ -n "$vnc_port" ]; then
  echo "Watch and try it with a VNC viewer on this machine: vncviewer 127.0.0.1::$vnc_port"
  echo "  (no password; from another machine, forward the port first: ssh -L $vnc_port:127.0.0.1:$vnc_port THIS-HOST)"
  echo "  The Windows key does not always reach a VNC viewer: the tray icon at the top left locks too."
else
  echo "No VNC server (x11vnc is missing or did not start; see $build/windows-run/x11vnc.log)."
fi
wine "$build/windows/bin/Padlume.exe" "$@" &
while kill -0 $! 2>/dev/null; do
  import -display "$DISPLAY" -window root "$build/run-screen.png" 2>/dev/null || true
  sleep 5
done
