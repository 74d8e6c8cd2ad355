# Sourced, not run. Gives the caller a private virtual display with a
# compositing manager, a Wine prefix of its own (code page 936, Chinese
# fonts) and a persistent wineserver.
#   winenv_start BUILD_DIR [WIDTHxHEIGHT]   then   winenv_stop
# PADLUME_DISPLAY picks the display number; otherwise the first free one from 90.

winenv_start() {
  mkdir -p "$1"
  local build size=${2:-${PADLUME_SCREEN:-1366x768}}
  build=$(cd "$1" && pwd)
  local n=${PADLUME_DISPLAY:-}
  if [ -z "$n" ]; then
    n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  fi
  export DISPLAY=":$n"
  Xvfb "$DISPLAY" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  WINENV_XVFB=$!
  local i
  for i in $(seq 1 100); do
    xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && break
    sleep 0.1
  done
  xcompmgr -d "$DISPLAY" >/dev/null 2>&1 &
  WINENV_XCOMPMGR=$!

  export WINEPREFIX="$build/wineprefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
  if [ ! -f "$WINEPREFIX/.padlume-ready-2" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    # Wine has no Arial and its GDI+ does no font fallback; its own dialogs
    # and menus ask for Tahoma, MS Shell Dlg or SimSun. Map them all to a CJK
    # outline font (WenQuanYi Zen Hei's small bitmap strikes break glyphs).
    local face
    for face in Arial Tahoma SimSun NSimSun 'Microsoft YaHei' 'MS Shell Dlg' 'MS Shell Dlg 2' 'MS Sans Serif' 'Segoe UI'; do
      wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
    done
    wineserver -w
    touch "$WINEPREFIX/.padlume-ready-2"
  fi
  wineserver -p
}

winenv_stop() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  [ -n "${WINENV_XCOMPMGR:-}" ] && kill "$WINENV_XCOMPMGR" >/dev/null 2>&1 || true
  [ -n "${WINENV_XVFB:-}" ] && kill "$WINENV_XVFB" >/dev/null 2>&1 || true
  wait >/dev/null 2>&1 || true
}
