#pragma once
// The keyboard lock: a low-level keyboard hook that swallows every key but Esc while locked.
#include <windows.h>

// True installs the hook (once), false removes it (when installed). The hook
// runs on a thread of its own so that it answers while the user-interface
// thread is busy; a key it sees clears MonitorIsOff through a message to the
// thread that turned it on.
void SetKeyboardHook(bool Enable);
LRESULT CALLBACK KeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam);
// True while the hook is installed.
bool KeyboardHookInstalled();
