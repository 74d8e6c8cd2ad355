#include "session/ShellControl.h"

#include <windows.h>

#include <vector>

#include "core/Registry.h"
#include "session/AccessibilityShortcuts.h"

const wchar_t* const kPolicySystemUserKey =
    L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
const wchar_t* const kPolicySystemMachineKey =
    L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
const wchar_t* const kPolicyExplorerUserKey =
    L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";

// Failed writes (HKEY_LOCAL_MACHINE without administrator rights) are left
// as they are; the next value is written all the same.
void ApplyLockPolicies() {
  SetRegValue(kPolicySystemUserKey, L"DisableTaskmgr", L"1", kRegDword);
  SetRegValue(kPolicySystemMachineKey, L"HideFastUserSwitching", L"1", kRegDword);
  SetRegValue(kPolicyExplorerUserKey, L"NoLogoff", L"1", kRegDword);
  SwitchAccessibilityShortcutsOff();
}

void ClearLockPolicies() {
  SetRegValue(kPolicySystemUserKey, L"DisableTaskmgr", L"0", kRegDword);
  SetRegValue(kPolicySystemMachineKey, L"HideFastUserSwitching", L"0", kRegDword);
  SetRegValue(kPolicyExplorerUserKey, L"NoClose", L"0", kRegDword);
  SetRegValue(kPolicyExplorerUserKey, L"NoLogoff", L"0", kRegDword);
  RestoreAccessibilityShortcuts();
}

// The shell's windows belong to another program: they are shown and hidden
// without waiting for it (ShowWindow waits until the window's thread has
// done it), so a shell that is busy or hung never holds up a lock or an
// unlock. A shell window that is not there is skipped.
void HideDesktopIcons(bool hide) {
  HWND progman = FindWindowA("Progman", nullptr);
  HWND view = progman ? FindWindowExA(progman, nullptr, "ShellDll_DefView", nullptr) : nullptr;
  if (view) ShowWindowAsync(view, hide ? SW_HIDE : SW_SHOW);
}

void HideTaskbar(bool hide) {
  const int command = hide ? SW_HIDE : SW_SHOW;
  if (HWND tray = FindWindowA("Shell_TrayWnd", nullptr)) ShowWindowAsync(tray, command);
  // The taskbars of the other monitors, one window each, shown without taking
  // the activation. Listed first: showing one changes the z-order the search walks.
  std::vector<HWND> others;
  for (HWND tray = FindWindowExA(nullptr, nullptr, "Shell_SecondaryTrayWnd", nullptr); tray && others.size() < 64;
       tray = FindWindowExA(nullptr, tray, "Shell_SecondaryTrayWnd", nullptr)) {
    others.push_back(tray);
  }
  for (HWND tray : others) ShowWindowAsync(tray, hide ? SW_HIDE : SW_SHOWNA);
  if (HWND start = FindWindowA("Button", nullptr)) ShowWindowAsync(start, command);
}

void HideShellWindows(bool hide) {
  HideDesktopIcons(hide);
  HideTaskbar(hide);
}
