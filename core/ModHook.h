#pragma once
// The two global hotkeys (Win+A locks, Win+C asks for the pattern, then the
// settings) and the cover window's message hook.
#include <windows.h>

// Registers the hotkeys on the window and subclasses it with HotkeyWindowProc.
void InstallHotkeys(HWND window);
// Unregisters the hotkeys, deletes their atoms and puts the old window procedure back.
void RemoveHotkeys();
LRESULT CALLBACK HotkeyWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
