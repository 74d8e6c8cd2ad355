#include "core/rules/LockGuard.h"

namespace {
constexpr uint32_t kWmClose = 0x0010, kWmCommand = 0x0111, kWmSysCommand = 0x0112, kWmContextMenu = 0x007B,
                   kWmHotkey = 0x0312;
constexpr uintptr_t kScScreenSave = 0xF140, kScMonitorPower = 0xF170;
}  // namespace

bool RefusedWhileLocked(const LockStateFlags& state, uint32_t message, uintptr_t wParam) {
  if (!CommandsRefused(state)) return false;
  switch (message) {
    case kWmSysCommand: {
      const uintptr_t command = wParam & 0xFFF0;
      return command != kScScreenSave && command != kScMonitorPower;
    }
    case kWmClose:
    case kWmCommand:
    case kWmContextMenu:
    case kWmHotkey:
      return true;
    default:
      return false;
  }
}

void RefuseForeignPlaceChange(const LockStateFlags& state, WindowPlaceChange& change, const WindowPlaceChange* pinned) {
  constexpr uint32_t kNoSize = 0x0001, kNoMove = 0x0002, kHideWindow = 0x0080;
  if (!state.IsLocked) return;
  change.flags &= ~kHideWindow;
  if (!pinned) return;
  if (!(change.flags & kNoMove)) {
    change.x = pinned->x;
    change.y = pinned->y;
  }
  if (!(change.flags & kNoSize)) {
    change.cx = pinned->cx;
    change.cy = pinned->cy;
  }
}
