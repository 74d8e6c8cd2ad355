#include "core/rules/LockGuard.h"

#include <gtest/gtest.h>

// While locked or while a sequence runs, no window of the program obeys a
// command, a menu, a close request or a system command from anyone; the
// monitor's power and the screen saver stay with the system, and the rest
// (input, painting, timers) goes on.
TEST(LockGuard, CommandsAreRefusedWhileLockedAndDuringTheSequence) {
  constexpr uint32_t kClose = 0x10, kCommand = 0x111, kSysCommand = 0x112, kContextMenu = 0x7B, kHotkey = 0x312,
                     kTimer = 0x113, kPaint = 0xF, kLButtonUp = 0x202, kKeyDown = 0x100;
  constexpr uintptr_t kScClose = 0xF060, kScMinimize = 0xF020, kScKeyMenu = 0xF100, kScScreenSave = 0xF140,
                      kScMonitorPower = 0xF170;
  const struct {
    const char* label;
    uint32_t message;
    uintptr_t wParam;
    bool refusedWhileLocked;
  } cases[] = {
      {"WM_COMMAND (tray menu item)", kCommand, 106, true},
      {"WM_CLOSE", kClose, 0, true},
      {"WM_CONTEXTMENU", kContextMenu, 0, true},
      {"WM_HOTKEY", kHotkey, 1, true},
      {"SC_CLOSE", kSysCommand, kScClose, true},
      {"SC_MINIMIZE", kSysCommand, kScMinimize, true},
      {"SC_MINIMIZE with the low bits the system sets", kSysCommand, kScMinimize | 2, true},
      {"SC_KEYMENU (Alt)", kSysCommand, kScKeyMenu, true},
      {"SC_SCREENSAVE", kSysCommand, kScScreenSave, false},
      {"SC_MONITORPOWER (the program turns the monitor off)", kSysCommand, kScMonitorPower, false},
      {"WM_TIMER", kTimer, 1, false},
      {"WM_PAINT", kPaint, 0, false},
      {"WM_LBUTTONUP (drawing)", kLButtonUp, 0, false},
      {"WM_KEYDOWN (Esc)", kKeyDown, 27, false},
  };
  const struct {
    const char* label;
    bool locked, transition, refuses;
  } states[] = {
      {"unlocked", false, false, false},
      {"locked", true, false, true},
      {"lock sequence running", true, true, true},
      {"unlock sequence running", false, true, true},
  };
  for (const auto& st : states) {
    LockStateFlags state;
    state.IsLocked = st.locked;
    state.LockTransition = st.transition;
    EXPECT_EQ(CommandsRefused(state), st.refuses) << st.label;
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << st.label << ": " << c.label);
      EXPECT_EQ(RefusedWhileLocked(state, c.message, c.wParam), st.refuses && c.refusedWhileLocked);
    }
  }
}
