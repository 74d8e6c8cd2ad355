/*
 * Compares the layout the lock windows were fitted to with a new reading.
 */
#include "session/rules/DisplayLayout.h"

bool operator==(const DisplayLayout& a, const DisplayLayout& b) {
  return a.primaryWidth == b.primaryWidth && a.primaryHeight == b.primaryHeight && a.virtualLeft == b.virtualLeft &&
         a.virtualTop == b.virtualTop && a.virtualWidth == b.virtualWidth && a.virtualHeight == b.virtualHeight &&
         a.monitors == b.monitors && a.dpi == b.dpi;
}

bool DpiChanged(const DisplayLayout& fitted, const DisplayLayout& now) { return now.dpi > 0 && now.dpi != fitted.dpi; }

bool NeedsRefit(const DisplayLayout& fitted, const DisplayLayout& now) {
  // A reading with no primary size or no monitor never asks for a refit.
  if (now.primaryWidth <= 0 || now.primaryHeight <= 0 || now.monitors <= 0) return false;
  DisplayLayout sameDpi = now;
  // DPI is compared apart from the rest, so a new DPI of 0 (not read) is no change, while 96
  // becoming 144 is.
  sameDpi.dpi = fitted.dpi;
  return fitted != sameDpi || DpiChanged(fitted, now);
}
