#!/usr/bin/env bash
# The programs at the scalings of today's screens: sets the Wine prefix's DPI
# (HKCU\Control Panel\Desktop LogPixels) to 96, 120, 144 and 192 in turn and
# runs at each the Windows tests written for every DPI (test suites named
# Dpi*, which read the DPI set from PADLUME_TEST_DPI), the tray icon's size and
# the icon groups, then the lock screen end to end (the right pattern drawn
# with real input unlocks). Screenshots go to WINDOWS_BUILD_DIR/screenshots/<dpi>dpi/
# (PADLUME_SCREENSHOT_DIR). The DPI the prefix had is put back afterwards.
#
#   dpi-test.sh WINDOWS_BUILD_DIR
#
# Needs DISPLAY and WINEPREFIX (scripts/winenv.sh provides them).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
winbuild=$(cd "${1:?usage: dpi-test.sh WINDOWS_BUILD_DIR}" && pwd)
key='HKCU\Control Panel\Desktop'

before=$(wine reg query "$key" /v LogPixels 2>/dev/null | tr -d '\r' | awk '$1 == "LogPixels" { print $3 }' || true)
restore() {
  if [ -n "$before" ]; then
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$((before))" /f >/dev/null 2>&1
  else
    wine reg delete "$key" /v LogPixels /f >/dev/null 2>&1 || true
  fi
}
trap restore EXIT

failures=0
for dpi in 96 120 144 192; do
  wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  echo "== $dpi DPI: the small icon is $((16 * dpi / 96)) pixels"
  shots="$winbuild/screenshots/${dpi}dpi"
  mkdir -p "$shots"
  if ! PADLUME_TEST_DPI=$dpi PADLUME_SCREENSHOT_DIR=$(winepath -w "$shots" 2>/dev/null) \
      PADLUME_EXPECT_SMALL_ICON=$((16 * dpi / 96)) "$root/scripts/wine-run.sh" "$winbuild/bin/win_tests.exe" \
      --gtest_filter='Dpi*.*:TrayFormTest.TrayIconsHaveTheSmallIconSizeOfTheSystem:Resources.IconGroupsHoldEverySizeWindowsAsksFor'; then
    echo "FAIL at $dpi DPI" >&2
    failures=$((failures + 1))
  fi
  # The real program at this DPI: Win+A, a drag, a wrong pattern, the right one unlocks (real input).
  if ! PADLUME_SCREENSHOT_DIR=$(winepath -w "$shots" 2>/dev/null) "$root/scripts/wine-run.sh" \
      "$winbuild/bin/e2e_lockscreen.exe" --gtest_filter='LockScreenE2E.LockDragEscWrongPatternAndUnlock'; then
    echo "FAIL: the lock screen end to end at $dpi DPI" >&2
    failures=$((failures + 1))
  fi
  # The program the driver ended leaves its hotkey atoms in the Wine session: the next tests get a new one.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  wineserver -p </dev/null >/dev/null 2>&1
done
[ "$failures" -eq 0 ]
