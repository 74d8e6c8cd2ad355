#pragma once
// What the program refuses while the screen is locked: every command, menu
// and dialog, from whatever window or program it comes. Only drawing the
// pattern unlocks.
#include <cstdint>

#include "core/rules/LockState.h"

// True while locked and while a lock or unlock sequence runs.
inline bool CommandsRefused(const LockStateFlags& state) { return state.IsLocked || state.LockTransition; }

// True when a window message is a command, a menu or close request, a hotkey,
// a system command or an application command (WM_APPCOMMAND, which the
// shell answers by starting a browser, the mail program...) that no window
// of the program obeys while commands are refused. The monitor's power, the
// screen saver and the volume and media commands are left to the system.
bool RefusedWhileLocked(const LockStateFlags& state, uint32_t message, uintptr_t wParam, intptr_t lParam = 0);
// What the window procedure returns for a refused message: "handled" where a
// message would otherwise go on (WM_APPCOMMAND goes to the parent and the shell).
intptr_t RefusedMessageResult(uint32_t message);

// A change of a window's place, as the system asks it (x, y, width, height and
// the SetWindowPos flags of the change).
struct WindowPlaceChange {
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t flags = 0;
};

// While locked, what a window of the lock keeps of a change that the program
// did not ask for (another program's ShowWindow, SetWindowPos or MoveWindow):
// it stays shown; with `pinned`, it also stays at that place and size. The
// z-order is left to the keep-on-top check.
void RefuseForeignPlaceChange(const LockStateFlags& state, WindowPlaceChange& change,
                              const WindowPlaceChange* pinned = nullptr);
