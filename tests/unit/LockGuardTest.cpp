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
  constexpr uint32_t kAppCommand = 0x319;
  // WM_APPCOMMAND's lParam: the command in the high word, with the device (key, mouse) in its top bits.
  auto app = [](uint32_t command, uint32_t device = 0) {
    return static_cast<intptr_t>(static_cast<int32_t>((command | device) << 16));
  };
  constexpr uint32_t kFromMouse = 0x8000;
  const struct {
    const char* label;
    uint32_t message;
    uintptr_t wParam;
    bool refusedWhileLocked;
    intptr_t lParam = 0;
  } cases[] = {
      {"APPCOMMAND_BROWSER_HOME", kAppCommand, 0, true, app(7)},
      {"APPCOMMAND_BROWSER_BACKWARD from the mouse's X button", kAppCommand, 0, true, app(1, kFromMouse)},
      {"APPCOMMAND_BROWSER_SEARCH", kAppCommand, 0, true, app(5)},
      {"APPCOMMAND_LAUNCH_MAIL", kAppCommand, 0, true, app(15)},
      {"APPCOMMAND_LAUNCH_MEDIA_SELECT", kAppCommand, 0, true, app(16)},
      {"APPCOMMAND_LAUNCH_APP2", kAppCommand, 0, true, app(18)},
      {"APPCOMMAND_HELP", kAppCommand, 0, true, app(27)},
      {"APPCOMMAND_NEW", kAppCommand, 0, true, app(29)},
      {"APPCOMMAND_VOLUME_MUTE", kAppCommand, 0, false, app(8)},
      {"APPCOMMAND_VOLUME_UP", kAppCommand, 0, false, app(10)},
      {"APPCOMMAND_MEDIA_PLAY_PAUSE", kAppCommand, 0, false, app(14)},
      {"APPCOMMAND_MEDIA_PAUSE", kAppCommand, 0, false, app(47)},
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
      EXPECT_EQ(RefusedWhileLocked(state, c.message, c.wParam, c.lParam), st.refuses && c.refusedWhileLocked);
    }
  }
  // A refused application command is answered "handled", so it goes neither to a parent nor to the shell.
  EXPECT_EQ(RefusedMessageResult(kAppCommand), 1);
  EXPECT_EQ(RefusedMessageResult(kClose), 0);
}

// While locked, a change of place that the program did not ask for never
// hides a window of the lock, and a pinned window (the panel layer) keeps its
// place and size; the z-order and showing are left alone. Unlocked, or during
// the lock sequence's own steps before the lock is in, the change goes through.
TEST(LockGuard, AForeignChangeOfPlaceNeitherHidesNorMovesAPinnedWindowWhileLocked) {
  constexpr uint32_t kNoSize = 0x1, kNoMove = 0x2, kNoZOrder = 0x4, kShow = 0x40, kHide = 0x80;
  const WindowPlaceChange pin{400, 300, 320, 320, 0};
  const struct {
    const char* label;
    WindowPlaceChange asked;
    bool locked;
    bool pinned;
    WindowPlaceChange kept;
  } cases[] = {
      {"hide",
       {0, 0, 0, 0, kNoMove | kNoSize | kNoZOrder | kHide},
       true,
       false,
       {0, 0, 0, 0, kNoMove | kNoSize | kNoZOrder}},
      {"hide, pinned", {0, 0, 0, 0, kNoMove | kNoSize | kHide}, true, true, {0, 0, 0, 0, kNoMove | kNoSize}},
      {"moved off screen",
       {-5000, -5000, 0, 0, kNoSize | kNoZOrder},
       true,
       true,
       {400, 300, 0, 0, kNoSize | kNoZOrder}},
      {"moved off screen, not pinned", {-5000, -5000, 0, 0, kNoSize}, true, false, {-5000, -5000, 0, 0, kNoSize}},
      {"shrunk to nothing", {0, 0, 0, 0, kNoMove}, true, true, {0, 0, 320, 320, kNoMove}},
      {"moved, shrunk and hidden at once", {9, 9, 1, 1, kHide}, true, true, {400, 300, 320, 320, 0}},
      {"shown and raised",
       {0, 0, 0, 0, kNoMove | kNoSize | kShow},
       true,
       true,
       {0, 0, 0, 0, kNoMove | kNoSize | kShow}},
      {"hide, unlocked", {0, 0, 0, 0, kNoMove | kNoSize | kHide}, false, true, {0, 0, 0, 0, kNoMove | kNoSize | kHide}},
      {"moved, unlocked", {7, 8, 9, 10, 0}, false, true, {7, 8, 9, 10, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LockStateFlags state;
    state.IsLocked = c.locked;
    WindowPlaceChange change = c.asked;
    RefuseForeignPlaceChange(state, change, c.pinned ? &pin : nullptr);
    EXPECT_EQ(change.x, c.kept.x);
    EXPECT_EQ(change.y, c.kept.y);
    EXPECT_EQ(change.cx, c.kept.cx);
    EXPECT_EQ(change.cy, c.kept.cy);
    EXPECT_EQ(change.flags, c.kept.flags);
  }
}
