// Placeholder: replaced by the real implementation.
#include "session/ShellControl.h"

const wchar_t* const kPolicySystemUserKey = L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
const wchar_t* const kPolicySystemMachineKey = L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
const wchar_t* const kPolicyExplorerUserKey = L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
void ApplyLockPolicies() {}
void ClearLockPolicies() {}
void HideDesktopIcons(bool) {}
void HideTaskbar(bool) {}
void HideShellWindows(bool) {}
