#pragma once
// What the maintenance tool does, from a switch or a button of FrmMain.
#include <windows.h>

// Sets the four restriction policy values to 0, shows the desktop icons,
// the taskbar and the start button again, and reports success.
void FixRestrictions(HWND owner = nullptr);

// Adds the program's start-up command to the Winlogon Userinit value
// (enable) or removes it (disable), and reports the outcome.
void SetSafeModeLock(bool enable, HWND owner = nullptr);
