#pragma once
// The system-wide trace of the locked state: policy values and the shell's
// own windows (desktop icons, taskbar, start button). Shared by both programs.

extern const wchar_t* const kPolicySystemUserKey;     // HKCU ...\Policies\System
extern const wchar_t* const kPolicySystemMachineKey;  // HKLM ...\Policies\System
extern const wchar_t* const kPolicyExplorerUserKey;   // HKCU ...\Policies\Explorer

// DisableTaskmgr = 1, HideFastUserSwitching = 1, NoLogoff = 1 (NoClose untouched);
// then the accessibility shortcuts off (session/AccessibilityShortcuts).
void ApplyLockPolicies();
// DisableTaskmgr, HideFastUserSwitching, NoClose, NoLogoff = 0, in that order;
// then the accessibility shortcuts as the user had them (start, unlock, exit, "/Fix").
void ClearLockPolicies();
void HideDesktopIcons(bool hide);
void HideTaskbar(bool hide);
void HideShellWindows(bool hide);  // desktop icons, then taskbars (every monitor's) and start button
