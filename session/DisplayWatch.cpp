/*
 * Gathers the primary screen's size, the virtual screen's origin and size, the monitor count and
 * the primary monitor's DPI into one DisplayLayout, read fresh from the system on each call.
 */
#include "session/DisplayWatch.h"

#include <windows.h>

#include "core/Dpi.h"

DisplayLayout CurrentDisplayLayout() {
  DisplayLayout layout;
  layout.primaryWidth = GetSystemMetrics(SM_CXSCREEN);
  layout.primaryHeight = GetSystemMetrics(SM_CYSCREEN);
  layout.virtualLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
  layout.virtualTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
  layout.virtualWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  layout.virtualHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  layout.monitors = GetSystemMetrics(SM_CMONITORS);
  layout.dpi = static_cast<int32_t>(PrimaryMonitorDpi());
  return layout;
}
