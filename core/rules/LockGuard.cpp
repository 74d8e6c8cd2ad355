/*
 * Decides, from the shared lock flags, which window messages a window of the program drops and
 * what it returns for them, and trims a place change that another program makes to a lock window.
 * A window procedure uses RefusedWhileLocked and RefusedMessageResult together: when the first
 * says true, it returns the second.
 */
#include "core/rules/LockGuard.h"

namespace {
constexpr uint32_t kWmClose = 0x0010, kWmCommand = 0x0111, kWmSysCommand = 0x0112, kWmContextMenu = 0x007B,
                   kWmHotkey = 0x0312;
constexpr uintptr_t kScScreenSave = 0xF140, kScMonitorPower = 0xF170;
constexpr uint32_t kWmAppCommand = 0x0319;

// The application commands that only change the sound: APPCOMMAND_VOLUME_MUTE, _VOLUME_DOWN,
// _VOLUME_UP, _MEDIA_NEXTTRACK, _MEDIA_PREVIOUSTRACK, _MEDIA_STOP, _MEDIA_PLAY_PAUSE (8 to 14),
// APPCOMMAND_MEDIA_PLAY and _MEDIA_PAUSE (46, 47).
bool SoundOnly(intptr_t lParam) {
  // The top four bits of the high word say which device sent the command, so masking them off
  // leaves only the command number.
  const uint32_t command = (static_cast<uint32_t>(lParam) >> 16) & 0x0FFF;  // GET_APPCOMMAND_LPARAM
  return (command >= 8 && command <= 14) || command == 46 || command == 47;
}
}  // namespace

bool RefusedWhileLocked(const LockStateFlags& state, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!CommandsRefused(state)) return false;
  switch (message) {
    case kWmSysCommand: {
      // The system uses the low four bits of a system command's wParam, so they are masked off
      // before comparing. For example, 0xF142 still counts as the screen saver.
      const uintptr_t command = wParam & 0xFFF0;
      return command != kScScreenSave && command != kScMonitorPower;
    }
    case kWmAppCommand:
      return !SoundOnly(lParam);
    case kWmClose:
    case kWmCommand:
    case kWmContextMenu:
    case kWmHotkey:
      return true;
    default:
      return false;
  }
}

intptr_t RefusedMessageResult(uint32_t message) { return message == kWmAppCommand ? 1 : 0; }

void RefuseForeignPlaceChange(const LockStateFlags& state, WindowPlaceChange& change, const WindowPlaceChange* pinned) {
  constexpr uint32_t kNoSize = 0x0001, kNoMove = 0x0002, kHideWindow = 0x0080;
  // Only IsLocked counts here. A lock or unlock sequence on its own leaves the change as it was
  // asked.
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
