// The pattern typed on the keyboard, end to end with real key input: on the
// lock screen with the keyboard lock on and off (the right pattern unlocks, a
// wrong one counts and raises the alert, a held key is one press, keys do
// nothing during the siren, and with the keyboard lock no other window gets
// the keys), and in the verification dialog and the settings' picture.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "core/PatternHash.h"
#include "core/Win32Util.h"
#include "lockscreen/rules/GridModel.h"

#include "tests/e2e/driver/Dialog.h"
#include "tests/e2e/driver/LockSession.h"

namespace {

const bool kIntruderSide = (e2e::RunIntruderIfAsked(), true);

using Keys = std::vector<WORD>;

void Type(const Keys& keys) {
  for (WORD vk : keys) e2e::KeyPress(vk);
}

// A key held down: the keyboard repeats its press `repeats` times before the release.
void Hold(WORD vk, int repeats) {
  for (int i = 0; i <= repeats; ++i) e2e::KeyDown(vk);
  e2e::KeyUp(vk);
}

// 7 4 1 5 9 6 3 with the arrows: up and left to the top left dot from
// wherever the ring is (the first key shows it on the middle dot), then on.
const Keys kRightByArrows = {VK_UP,    VK_UP,    VK_LEFT,  VK_LEFT,  VK_DOWN,  VK_DOWN,  VK_SPACE, VK_UP,
                             VK_SPACE, VK_UP,    VK_SPACE, VK_RIGHT, VK_DOWN,  VK_SPACE, VK_RIGHT, VK_DOWN,
                             VK_SPACE, VK_UP,    VK_SPACE, VK_UP,    VK_SPACE, VK_RETURN};
// The same with the top row's digits and with the keypad (7 8 9 on top: dot 7 is keypad 1).
const Keys kRightByDigits = {'7', '4', '1', '5', '9', '6', '3', VK_RETURN};
const Keys kRightByKeypad = {VK_NUMPAD1, VK_NUMPAD4, VK_NUMPAD7, VK_NUMPAD5, VK_NUMPAD3, VK_NUMPAD6, VK_NUMPAD9, VK_RETURN};

bool AnyTyped(const std::vector<DWORD>& seen) {
  const Keys typed = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_SPACE, VK_RETURN, VK_BACK, VK_ESCAPE, '1', '2', '3', '4',
                      '5',     '6',      '7',   '9',     VK_NUMPAD1, VK_NUMPAD3, VK_NUMPAD4, VK_NUMPAD5, VK_NUMPAD6,
                      VK_NUMPAD7, VK_NUMPAD9};
  return std::any_of(seen.begin(), seen.end(),
                     [&](DWORD k) { return std::find(typed.begin(), typed.end(), k) != typed.end(); });
}

// The lock again from the hotkey, once unlocked.
bool Relock(const e2e::Padlume& padlume) {
  e2e::FocusWindow focus;
  e2e::PressWinKey('A');
  return padlume.WaitLocked(15000);
}

}  // namespace

// One program per keyboard option; AlertMode 7 is out of range, so the alert
// rewrites it to 1 in the file: that shows from outside when the threshold of
// two counted wrong patterns was reached. With the keyboard lock a window of
// another program takes the foreground below the lock: the keys go to the
// pattern window all the same, and that window gets none of them.
TEST(KeyboardPattern, TypedPatternsUnlockCountRaiseTheAlertAndAreIgnoredDuringTheSiren) {
  for (bool lockKeyboard : {false, true}) {
    SCOPED_TRACE(lockKeyboard ? "keyboard lock on" : "keyboard lock off");
    e2e::LockSettings settings;
    settings.lockKeyboard = lockKeyboard;
    settings.alertThreshold = 2;
    settings.alertMode = 7;
    auto padlume = e2e::Padlume::Start(settings);
    ASSERT_TRUE(padlume.WaitLocked()) << "no lock screen";
    // The keys go to the focused pattern window without the keyboard lock: only with it may another take the focus.
    e2e::Intruder below = lockKeyboard ? e2e::Intruder::Start(RECT{40, 40, 340, 240}) : e2e::Intruder();
    if (lockKeyboard) ASSERT_TRUE(below.Window());
    const auto takeForeground = [&] {
      if (!lockKeyboard) return;
      below.TakeForeground();
      below.ResetKeys();
    };
    takeForeground();

    // A wrong pattern with held keys: one dot, one attempt (no alert after one).
    Hold('1', 8);
    Hold('2', 8);
    Type({VK_BACK, '3', '2'});
    Hold(VK_RETURN, 8);
    padlume.WaitIdle();
    EXPECT_FALSE(e2e::WaitFor([] { return e2e::ConfigAlertMode() != 7; }, 2500)) << "a held key made two attempts";
    EXPECT_TRUE(padlume.IsLocked());

    // Esc clears what was typed; the right pattern from the arrows opens the lock.
    Type({'2', '3', VK_ESCAPE, '8', VK_ESCAPE});
    Type(kRightByArrows);
    EXPECT_TRUE(padlume.WaitUnlocked(15000)) << e2e::LockSummary(padlume.Pid());
    if (lockKeyboard) EXPECT_FALSE(AnyTyped(below.WindowKeys())) << "a window below the lock got typed keys";

    // The right pattern set the count back: two wrong ones now raise the alert.
    ASSERT_TRUE(Relock(padlume)) << e2e::LockSummary(padlume.Pid());
    takeForeground();
    Type({'1', '2', '3', VK_RETURN});
    padlume.WaitIdle();
    EXPECT_FALSE(e2e::WaitFor([] { return e2e::ConfigAlertMode() != 7; }, 1500)) << "an alert after one wrong pattern";
    Type({VK_NUMPAD7, VK_NUMPAD8, VK_NUMPAD9, VK_RETURN});
    ASSERT_TRUE(e2e::WaitFor([] { return e2e::ConfigAlertMode() == 1; }, 5000)) << "no alert at the threshold";

    // During the siren typed keys do nothing, the right pattern included.
    padlume.WaitIdle();
    Type(kRightByDigits);
    Type(kRightByKeypad);
    padlume.WaitIdle();
    EXPECT_FALSE(e2e::WaitFor([&] { return !padlume.IsLocked(); }, 2000)) << "a typed pattern opened the siren";
    std::wstring why;
    EXPECT_TRUE(padlume.WaitLockHolds(2000, &why)) << ToAnsi(why);
    if (lockKeyboard) EXPECT_FALSE(AnyTyped(below.WindowKeys())) << "a window below the lock got typed keys";
  }
}

namespace {

// The focused window of a window's thread.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// Presses `key` (Tab, Shift+Tab) until `control` has the focus.
bool TabTo(HWND control, const Keys& key) {
  for (int i = 0; i < 12; ++i) {
    if (FocusOf(control) == control) return true;
    e2e::KeyChord(key);
    e2e::WaitFor([&] { return FocusOf(control) == control; }, 300);
  }
  return FocusOf(control) == control;
}

}  // namespace

// Keyboard only, without the keyboard lock: the verification dialog takes a
// typed pattern (a wrong one wiped), the settings' picture a new one, which
// is stored and then opens the lock.
TEST(KeyboardPattern, DialogsTakeATypedPatternThatIsStoredAndUnlocks) {
  ASSERT_TRUE(e2e::PrepareMachine());
  e2e::Program padlume = e2e::StartPadlume();
  ASSERT_TRUE(padlume.Running());
  {
    e2e::FocusWindow focus;
    e2e::PressWinKey('C');
  }
  HWND verify = e2e::WaitTopWindow(padlume.Pid(), nullptr, e2e::kVerifyTitle, 10000);
  ASSERT_NE(verify, nullptr);
  e2e::WaitResponsive(verify);
  HWND picture = e2e::FindChild(verify, L"PadlumePicVerify");
  ASSERT_TRUE(TabTo(picture, {VK_TAB})) << "Tab does not reach the picture";
  e2e::SaveScreenshot(L"keyboard_verify_focus.png");

  Type({'1', '2', '3', VK_RETURN});
  EXPECT_FALSE(e2e::WaitFor([&] { return !IsWindow(verify); }, 1500)) << "a wrong pattern opened the settings";
  ASSERT_TRUE(IsWindow(verify));
  // Esc clears a typed pattern and leaves the dialog open (with nothing typed it cancels the dialog).
  Type({'1', '2', VK_ESCAPE});
  e2e::WaitResponsive(verify);
  EXPECT_FALSE(e2e::WaitFor([&] { return !IsWindow(verify); }, 800)) << "Esc closed the dialog mid-pattern";
  ASSERT_TRUE(IsWindow(verify));
  Type(kRightByKeypad);
  e2e::SettingsDialog settings = e2e::WaitSettings(padlume.Pid());
  ASSERT_TRUE(settings.form) << "the typed pattern did not open the settings";

  // A new pattern: the button, then Shift+Tab back to the picture; 1 2 3 6 from the keypad and the arrows.
  HWND newPattern = settings.Button(L"重设解锁模式");
  e2e::ClickWindow(newPattern);
  HWND reset = e2e::FindChild(GetParent(newPattern), L"PadlumePictureBox");
  ASSERT_TRUE(TabTo(reset, {VK_SHIFT, VK_TAB})) << "Shift+Tab does not reach the picture";
  Type({VK_NUMPAD7, VK_NUMPAD8, VK_NUMPAD9, VK_DOWN, VK_SPACE});
  e2e::WaitResponsive(settings.form);
  e2e::SaveScreenshot(L"keyboard_settings_focus.png");
  e2e::KeyPress(VK_RETURN);
  for (const auto& [caption, text, answer] :
       {std::tuple{L"Ovix PC Lock", L"重设解锁模式成功，请务必记住该解锁模式！", IDOK},
        std::tuple{L"备份解锁模式", L"是否需要备份该解锁模式，以防忘记解锁模式？", IDNO}}) {
    const e2e::MessageBoxInfo box = e2e::WaitMessageBox(padlume.Pid(), 10000);
    ASSERT_TRUE(box) << "no message: " << ToAnsi(text);
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.text, text);
    EXPECT_TRUE(e2e::AnswerMessageBox(box, answer));
  }
  e2e::WaitResponsive(settings.form);
  EXPECT_TRUE(settings.CloseWithOk());
  const ConfigRecord stored = e2e::ReadConfig();
  EXPECT_TRUE(PatternMatches(stored.Pattern, {0, 1, 2, 3, 6}, 9)) << "the typed pattern was not stored";

  // The stored pattern, typed on the lock screen, opens it.
  {
    e2e::FocusWindow focus;
    e2e::PressWinKey('A');
  }
  ASSERT_TRUE(e2e::WaitLocked(padlume.Pid(), 15000)) << e2e::LockSummary(padlume.Pid());
  Type({VK_RIGHT, '7', '4', VK_UP});  // the ring shows on the middle dot, 7 and 4 are taken, the ring goes up to 1
  e2e::Settle(300);
  e2e::SaveScreenAsSeen(L"keyboard_lock_focus.png");
  Type({VK_ESCAPE, '1', '2', '3', '6', VK_RETURN});
  EXPECT_TRUE(e2e::WaitUnlocked(padlume.Pid(), 10000)) << e2e::LockSummary(padlume.Pid());
  e2e::CleanUpMachine();
}
