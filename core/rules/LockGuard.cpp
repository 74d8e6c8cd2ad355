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
