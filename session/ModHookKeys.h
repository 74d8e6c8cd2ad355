#pragma once
// The keyboard lock: a low-level keyboard hook that, while locked, swallows
// the keys that reach the shell and, with the keyboard option, every key but Esc;
// with the option the keys of the pattern (Esc among them) go to the window
// that receives handed keys (core/KeyHandOver, the pattern window) and no other.
// The guard process runs the same hook while its cover is up.
#include <windows.h>

// True installs the hook (once), false removes it (when installed) and waits
// for its thread. `LockAll`: the keyboard option (every key but Esc; the
// pattern's keys, Esc among them, handed to the receiver where there is one);
// otherwise only the shell's shortcuts are swallowed. The hook runs on a
// thread of its own so that it answers while the user-interface thread is
// busy; a key it sees clears MonitorIsOff through a message to the thread
// that turned it on.
void SetKeyboardHook(bool Enable, bool LockAll = true);
// True while the hook is installed.
bool KeyboardHookInstalled();
// Puts the hook back when its thread has ended without the program asking,
// and every few seconds puts it in again (Windows removes a low-level hook
// that answered too late without telling). Called on each keep-on-top tick
// while locked.
void EnsureKeyboardHook();
// Has the hook thread put its hook in again now, the new one before the old
// one goes. Nothing when no hook is installed.
void RenewKeyboardHook();
// How often the hook thread has put its hook in again, for tests.
int KeyboardHookRenewals();
// The hook thread's id (0 when none), for tests.
DWORD KeyboardHookThreadId();
