#pragma once
// What the lock's windows were fitted to: the primary screen, the virtual
// screen over every monitor, the monitor count and the primary monitor's DPI
// (0: not known). A lock whose windows were
// fitted to another layout leaves part of a screen uncovered.
#include <cstdint>

struct DisplayLayout {
  int32_t primaryWidth = 0, primaryHeight = 0;
  int32_t virtualLeft = 0, virtualTop = 0, virtualWidth = 0, virtualHeight = 0;
  int32_t monitors = 0;
  int32_t dpi = 0;
};

bool operator==(const DisplayLayout& a, const DisplayLayout& b);
inline bool operator!=(const DisplayLayout& a, const DisplayLayout& b) { return !(a == b); }

// True when the windows fitted to `fitted` must be fitted again for `now`. A
// reading of no screen at all (the system in the middle of a change) waits for the next one; a
// DPI not read leaves the pictures as they were fitted.
bool NeedsRefit(const DisplayLayout& fitted, const DisplayLayout& now);
// True when the pictures fitted at `fitted` must be made again at the DPI of `now`.
bool DpiChanged(const DisplayLayout& fitted, const DisplayLayout& now);
