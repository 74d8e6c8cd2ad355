#pragma once
// Helpers of the keep-on-top checks: which windows belong to the lock, and
// whether another program's window lies above one of them.
#include <windows.h>

// True when the window belongs to this process (the cover, the pattern
// window, the covers of the other monitors, the program's own dialogs).
bool IsOwnWindow(HWND hwnd);

// True when a visible top-level window of another process lies above
// `window` in the z-order and overlaps it: something made itself topmost
// over the lock without necessarily taking the foreground.
bool ForeignWindowAbove(HWND window);
