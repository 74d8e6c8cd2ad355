#pragma once
// The keyboard lock: a low-level keyboard hook that swallows every key but Esc while locked.
#include <windows.h>

// True installs the hook (once), false removes it (when installed).
void SetKeyboardHook(bool Enable);
LRESULT CALLBACK KeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam);
// True while the hook is installed.
bool KeyboardHookInstalled();
