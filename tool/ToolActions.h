#pragma once
// What the maintenance tool does, from a switch or a button of FrmMain.
#include <windows.h>

#include <string>

// Puts back the policy values a lock ended abnormally left (as they were
// before that lock), shows the desktop icons, the taskbar and the start
// button again, and reports success.
void FixRestrictions(HWND owner = nullptr);

// Adds the program's start-up command to the Winlogon Userinit value
// (enable) or removes it (disable), and reports the outcome. Enabling
// refuses a program that users without administrator rights can change
// (ProgramIsProtected). True when the value holds what was asked afterwards.
bool SetSafeModeLock(bool enable, HWND owner = nullptr);

// True when only administrators (Administrators, SYSTEM, TrustedInstaller)
// can change `program`, its folder, or rename a folder above it.
bool ProgramIsProtected(const std::wstring& program);
