#pragma once
// The two global hotkeys (Win+A locks, Win+C asks for the pattern, then the
// settings) and the cover window's message hook.
#include <windows.h>

#include <array>
#include <cstdint>

namespace Hotkeys {
extern HWND HotkeyWindow;                 // the cover window: owns the hotkeys, subclassed
extern WNDPROC PrevWndProc;               // its window procedure before subclassing
extern std::array<int32_t, 2> HotkeyIds;  // 0: lock, 1: settings (atom values widened with their sign)
}  // namespace Hotkeys
namespace Tray {
extern UINT TaskbarCreatedMsg;  // "TaskbarCreated", registered by FrmTray's load
}  // namespace Tray

// Registers the hotkeys on the window and subclasses it with HotkeyWindowProc.
void InstallHotkeys(HWND window);
// Unregisters the hotkeys, deletes their atoms and puts the old window procedure back.
void RemoveHotkeys();
LRESULT CALLBACK HotkeyWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
