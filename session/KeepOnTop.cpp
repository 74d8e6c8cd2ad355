/*
 * Tells the lock's windows from others by owning process, and finds another process's visible
 * window overlapping a given one from above.
 */
#include "session/KeepOnTop.h"

bool IsOwnWindow(HWND hwnd) {
  if (!hwnd) return false;
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid == GetCurrentProcessId();
}

bool ForeignWindowAbove(HWND window) {
  if (!window || !IsWindowVisible(window)) return false;
  RECT mine{};
  if (!GetWindowRect(window, &mine)) return false;
  // GW_HWNDPREV walks upward, so only windows nearer the top of the z-order are compared.
  for (HWND h = GetWindow(window, GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV)) {
    if (!IsWindowVisible(h) || IsOwnWindow(h)) continue;
    RECT theirs{}, overlap{};
    if (GetWindowRect(h, &theirs) && IntersectRect(&overlap, &mine, &theirs)) return true;
  }
  return false;
}
