#!/usr/bin/env bash
# Packs the release (scripts/release.sh --no-build) from the programs of a
# Windows build, checks the portable zip, then installs and uninstalls the
# installer silently under Wine and checks what it leaves on disk and in the
# registry. Runs in a Wine prefix of its own (BUILD/wineprefix-installer), so
# the installed program and its registry values never meet the other tests.
#
#   installer-test.sh WINDOWS_BUILD_DIR
#
# Needs DISPLAY (scripts/winenv.sh provides it): the started Padlume shows
# its first-run message there.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: installer-test.sh WINDOWS_BUILD_DIR}" && pwd)

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok (${SECONDS}s): $*"; }
# wait_for SECONDS DESCRIPTION COMMAND...: polls COMMAND every 0.1 s.
wait_for() {
  local seconds=$1 what=$2; shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    if [ "$SECONDS" -ge "$deadline" ]; then fail "timed out after ${seconds}s waiting for: $what"; return 1; fi
    sleep 0.1
  done
  ok "$what"
}
absent() { [ ! -e "$1" ]; }

# ---- pack -------------------------------------------------------------------
out="$build/installer-test"
rm -rf "$out"
"$root/scripts/release.sh" --no-build --bin "$build/bin" --out "$out" >"$out.log" 2>&1 || {
  cat "$out.log" >&2; echo "FAIL: release.sh" >&2; exit 1; }
version=$(sed -n 's/^#define PADLUME_VERSION_STR "\(.*\)"$/\1/p' "$root/resources/version.rc.inc")
zip="$out/Padlume-$version.zip"
setup="$out/Padlume-Setup-$version.exe"
[ -f "$setup" ] || { echo "FAIL: no $setup" >&2; exit 1; }

expected_zip=$(printf '%s\n' "Padlume-$version/" "Padlume-$version/Padlume.exe" \
  "Padlume-$version/PadlumeTool.exe" "Padlume-$version/ReadMe.txt" | sort)
actual_zip=$(unzip -Z1 "$zip" | sort)
if [ "$actual_zip" = "$expected_zip" ]; then ok "zip holds the two programs and ReadMe.txt"; else
  fail "zip contents:"$'\n'"$actual_zip"; fi
unzip -p "$zip" "Padlume-$version/Padlume.exe" | cmp -s - "$build/bin/Padlume.exe" \
  && ok "zip's Padlume.exe is the built one" || fail "zip's Padlume.exe differs from the build"
unzip -p "$zip" "Padlume-$version/ReadMe.txt" >"$out/ReadMe.txt"
if [ "$(head -c 3 "$out/ReadMe.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] \
  && [ "$(grep -c $'\r$' "$out/ReadMe.txt")" = "$(wc -l <"$out/ReadMe.txt")" ] \
  && grep -qF "(Padlume) $version" "$out/ReadMe.txt" && grep -qF "Win + A" "$out/ReadMe.txt" \
  && ! grep -qF '${VERSION}' "$out/ReadMe.txt"; then
  ok "ReadMe.txt: UTF-8 with BOM, CR LF, version filled in"
else
  fail "ReadMe.txt is not in shape"
fi

# ---- Wine prefix of this test ------------------------------------------------
export WINEPREFIX="$build/wineprefix-installer"
export WINEDEBUG=-all
# winemenubuilder would copy the Start-menu shortcuts into the Linux desktop menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
c_drive="$WINEPREFIX/drive_c"
leftover() {
  local d
  for d in "$c_drive/Program Files (x86)/Padlume" "$c_drive/Program Files/Padlume"; do [ -e "$d" ] && return 0; done
  return 1
}
if [ ! -f "$WINEPREFIX/.padlume-installer-ready" ] || leftover; then
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.padlume-installer-ready"
fi
wineserver -p
cleanup() {  # every process of this prefix was started by this test
  wineserver -k >/dev/null 2>&1 || true
  timeout 20 wineserver -w >/dev/null 2>&1 || true
}
trap cleanup EXIT

# Registry access in the 32-bit view, the one the 32-bit installer and programs
# use (REGVIEW=64 for Winlogon, which the tool and Windows use natively).
reg_value() {  # KEY NAME -> data of the value; fails when it is missing
  local line rest type data
  line=$(wine reg query "$1" /v "$2" /reg:${REGVIEW:-32} 2>/dev/null | tr -d '\r' | grep -F "    $2    REG_" | head -1) || return 1
  rest=${line#*"    $2    "}
  type=${rest%%"    "*}
  data=${rest#"$type"}
  printf '%s\n' "${data#"    "}"
}
reg_key_exists() { wine reg query "$1" /reg:${REGVIEW:-32} >/dev/null 2>&1; }
reg_key_gone() { ! reg_key_exists "$1"; }
reg_set() { wine reg add "$1" /v "$2" /t REG_SZ /d "$3" /reg:${REGVIEW:-32} /f >/dev/null 2>&1; }

uninst_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Padlume'
winlogon_key='HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
app_key='HKCU\SOFTWARE\Ovix PC Lock\System'
userinit_default='C:\windows\system32\userinit.exe,'
REGVIEW=64 reg_set "$winlogon_key" Userinit "$userinit_default"

padlume_running() {  # a Padlume.exe of this prefix
  local pid
  for pid in $(pgrep -f 'Padlume\.exe' || true); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}
padlume_gone() { ! padlume_running; }

# ---- the script ends only this session's Padlume -------------------------------
# taskkill /IM ends every user's Padlume on the machine, unlocking other users'
# locked sessions; the script ends the processes of its own session instead
# (under Wine every process is in one session, so the run below shows that a
# Padlume of this session is still ended).
nsi="$root/installer/padlume.nsi"
if grep -qi 'taskkill' "$nsi"; then fail "the installer script still calls taskkill"; else ok "no taskkill in the installer script"; fi
grep -q 'ProcessIdToSessionId(i r5' "$nsi" && ok "processes are ended after a session check" \
  || fail "no session check before ending a process"

# ---- install -----------------------------------------------------------------
if wine "$setup" /S; then ok "Setup /S ended with 0"; else fail "Setup /S ended with $?"; fi
instdir=""
find_instdir() {
  local d
  for d in "$c_drive/Program Files (x86)/Padlume" "$c_drive/Program Files/Padlume"; do
    [ -f "$d/uninstall.exe" ] && { instdir=$d; return 0; }
  done
  return 1
}
wait_for 30 "program folder in Program Files" find_instdir || exit 1
win_instdir=$(winepath -w "$instdir" 2>/dev/null | tr -d '\r')
echo "installed into $win_instdir"
installed=$(cd "$instdir" && ls -1 | sort | tr '\n' ' ')
[ "$installed" = "Padlume.exe PadlumeTool.exe ReadMe.txt uninstall.exe " ] \
  && ok "installed files: $installed" || fail "installed files: $installed"
cmp -s "$instdir/Padlume.exe" "$build/bin/Padlume.exe" && cmp -s "$instdir/PadlumeTool.exe" "$build/bin/PadlumeTool.exe" \
  && ok "installed programs are the built ones" || fail "installed programs differ from the build"

menu="$c_drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Ovix电脑锁"
wait_for 10 "Start-menu shortcut" test -f "$menu/Ovix电脑锁.lnk"
ls "$menu" | grep -q 'PadlumeTool\|维护工具\|Tools' && ok "Start-menu shortcut to the tool" || fail "no shortcut to the tool"

wait_for 10 "uninstall entry in the registry" reg_key_exists "$uninst_key"
[ "$(reg_value "$uninst_key" DisplayVersion)" = "$version" ] && ok "DisplayVersion $version" || fail "DisplayVersion"
[ "$(reg_value "$uninst_key" UninstallString)" = "\"$win_instdir\\uninstall.exe\"" ] \
  && ok "UninstallString" || fail "UninstallString: $(reg_value "$uninst_key" UninstallString)"
[ "$(reg_value "$app_key" FirstRun)" = "0" ] && ok "FirstRun = 0: the first start is a first run" || fail "FirstRun"

# ---- an upgrade over the user's settings file leaves FirstRun alone ------------
# (a first run at the next log-on would open the settings over the desktop)
appdata=$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
cfg_dir="$(winepath -u "$appdata" 2>/dev/null | tr -d '\r')/Brevane"
mkdir -p "$cfg_dir"
printf 'the user settings' >"$cfg_dir/OvixPLS.cfg"
reg_set "$app_key" FirstRun "1"
wine reg delete "$uninst_key" /v DisplayVersion /f /reg:32 >/dev/null 2>&1
version_back() { [ "$(reg_value "$uninst_key" DisplayVersion)" = "$version" ]; }
if wine "$setup" /S; then ok "upgrade: Setup /S ended with 0"; else fail "upgrade: Setup /S ended with $?"; fi
wait_for 30 "upgrade: uninstall entry written again" version_back
[ "$(reg_value "$app_key" FirstRun)" = "1" ] && ok "upgrade over a settings file: FirstRun left as it was" \
  || fail "upgrade over a settings file wrote FirstRun '$(reg_value "$app_key" FirstRun)'"
[ "$(cat "$cfg_dir/OvixPLS.cfg")" = "the user settings" ] && ok "upgrade: the settings file is untouched" \
  || fail "upgrade changed the settings file"
rm -f "$cfg_dir/OvixPLS.cfg"
reg_set "$app_key" FirstRun "0"  # the rest runs as after a new installation

# ---- the user's traces, then uninstall ---------------------------------------
# Log-on lock and Safe Mode lock switched on, as the settings and the tool do.
reg_set "$run_key" "Ovix PC Lock" "\"$win_instdir\\Padlume.exe\" /StartupLock"
# The Safe Mode entry quoted, as the tool writes it, and unquoted, as an
# earlier version did; one unquoted entry split by a quoted one (removing the
# inner one joins the outer); another program's entry that stays.
quoted=",\"$win_instdir\\Padlume.exe\" /StartupLock"
unquoted=",$win_instdir\\Padlume.exe /StartupLock"
REGVIEW=64 reg_set "$winlogon_key" Userinit \
  "$userinit_default,other.exe$unquoted,$win_instdir\\${quoted}Padlume.exe /StartupLock$quoted"
# A running Padlume (it stops at its first-run message).
(wine "$win_instdir\\Padlume.exe" >/dev/null 2>&1 &)
wait_for 30 "Padlume is running" padlume_running
app_path_written() { reg_value "$app_key" APP_PATH >/dev/null; }
wait_for 10 "Padlume wrote APP_PATH" app_path_written

# The lock picture kept between locks, in the local application data.
localappdata=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
cache_dir="$(winepath -u "$localappdata" 2>/dev/null | tr -d '\r')/Brevane"
mkdir -p "$cache_dir"
echo "pixels" >"$cache_dir/PadlumeBackground.cache"

wine "$instdir/uninstall.exe" /S || fail "uninstall.exe /S ended with $?"
# The uninstaller copies itself to the temporary folder and goes on from there.
wait_for 60 "program folder removed" absent "$instdir"
wait_for 30 "Padlume ended" padlume_gone
wait_for 30 "Start-menu folder removed" absent "$menu"
wait_for 30 "uninstall entry removed" reg_key_gone "$uninst_key"
if reg_value "$run_key" "Ovix PC Lock" >/dev/null; then fail "Run value left"; else ok "Run value removed"; fi
wait_for 10 "the kept lock picture removed" absent "$cache_dir/PadlumeBackground.cache"
userinit=$(REGVIEW=64 reg_value "$winlogon_key" Userinit || true)
[ "$userinit" = "$userinit_default,other.exe" ] && ok "Userinit back to $userinit_default,other.exe" \
  || fail "Userinit is '$userinit'"
left=$(find "$c_drive/Program Files (x86)" "$c_drive/Program Files" "$c_drive/ProgramData" \
  \( -iname '*padlume*' -o -iname '*ovix*' \) 2>/dev/null || true)
[ -z "$left" ] && ok "nothing of Padlume left in Program Files or ProgramData" || fail "left behind: $left"

if [ "$failures" -ne 0 ]; then
  echo "installer test: $failures failure(s)" >&2
  exit 1
fi
echo "installer test: passed"
