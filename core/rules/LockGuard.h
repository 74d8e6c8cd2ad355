#pragma once
// What the program refuses while the screen is locked: every command, menu
// and dialog, from whatever window or program it comes. Only drawing the
// pattern unlocks.
#include <cstdint>

#include "core/rules/LockState.h"

// True while locked and while a lock or unlock sequence runs.
inline bool CommandsRefused(const LockStateFlags& state) { return state.IsLocked || state.LockTransition; }

// True when a window message is a command, a menu or close request, a hotkey,
// or a system command that no window of the program obeys while commands are
// refused. The monitor's power and the screen saver are left to the system.
bool RefusedWhileLocked(const LockStateFlags& state, uint32_t message, uintptr_t wParam);
