#pragma once
// The keyboard lock: a low-level keyboard hook that swallows every key but Esc while locked.
#include <windows.h>

void SetKeyboardHook(bool Enable);
LRESULT CALLBACK KeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam);
