// Padlume.exe end to end through the cover window's hook: Win+A and Win+C
// with real key presses, unlocked and locked, the unlock with the drawn
// pattern, and the tray icon put back when the shell announces a new taskbar.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "lockscreen/rules/GridModel.h"
#include "tests/e2e/driver/Dialog.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/Journey.h"
#include "tests/e2e/driver/PadlumeApp.h"

using namespace e2e;

namespace {

class HotkeyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PrepareMachine()); }
  void TearDown() override { CleanUpMachine(); }

  Program Start(int effects) {
    ConfigRecord config = QuietConfig();
    config.Effects = static_cast<int16_t>(effects);
    EXPECT_TRUE(WriteConfig(config));
    Program padlume = StartPadlume();
    EXPECT_NE(SingleTrayIcon(), nullptr);
    return padlume;
  }
};

TEST_F(HotkeyTest, WinALocksWithAndWithoutEffects) {
  for (int effects : {0, 1}) {
    SCOPED_TRACE(effects ? "effects on" : "effects off");
    Program padlume = Start(effects);
    FocusWindow focus;
    PressWinKey('A');
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(CoverWindow(padlume.Pid())) != FALSE; }, 5000));
    EXPECT_TRUE(WaitLocked(padlume.Pid(), 10000));
    Settle(300);
    SaveDisplayScreenshot(effects ? L"hotkey-locked-effects.png" : L"hotkey-locked.png");
    KillAll(kPadlumeExe);
  }
}

TEST_F(HotkeyTest, WinCOpensOneVerificationDialogWithoutWaiting) {
  Program padlume = Start(0);
  FocusWindow focus;
  PressWinKey('C');
  HWND dialog = WaitTopWindow(padlume.Pid(), nullptr, kVerifyTitle, 5000);
  ASSERT_NE(dialog, nullptr);
  // Modeless: the program goes on answering (the tray menu opens meanwhile).
  HWND menu = OpenTrayMenu(padlume.Pid());
  EXPECT_NE(menu, nullptr);
  if (menu) CloseTrayMenu(menu);

  // Put aside, then Win+C again: the same dialog comes back, and only one.
  ShowWindow(dialog, SW_MINIMIZE);
  WaitFor([&] { return IsIconic(dialog) != FALSE; }, 3000);
  focus.Activate();
  PressWinKey('C');
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(dialog) && !IsIconic(dialog); }, 5000));
  int dialogs = 0;
  for (HWND h : TopWindows(padlume.Pid())) dialogs += WindowText(h) == kVerifyTitle ? 1 : 0;
  EXPECT_EQ(dialogs, 1);
}

TEST_F(HotkeyTest, HotkeysDoNothingWhileLockedAndWorkAgainAfterTheUnlock) {
  Program padlume = Start(0);
  Desktop desktop;  // stand-ins for the shell's windows, which a lock hides
  FocusWindow focus;
  PressWinKey('A');
  ASSERT_TRUE(WaitLocked(padlume.Pid(), 10000));

  // A second lock sequence would hide the shell's windows again (the policy
  // values are no witness: the lock itself sets them back when they change).
  ASSERT_TRUE(WaitFor([&] { return desktop.ShellHidden(); }, 5000)) << desktop.ShellSummary();
  ShowWindow(desktop.DesktopIcons(), SW_SHOWNOACTIVATE);
  ASSERT_TRUE(IsWindowVisible(desktop.DesktopIcons()));
  PressWinKey('A');
  PressWinKey('C');
  EXPECT_FALSE(WaitFor([&] { return !IsWindowVisible(desktop.DesktopIcons()); }, 1500))
      << "Win+A locked again: " << desktop.ShellSummary();
  EXPECT_EQ(FindTopWindow(padlume.Pid(), nullptr, kVerifyTitle), nullptr);

  DrawPattern(LockPath(Layout(0), kDefaultPattern));
  ASSERT_TRUE(WaitFor([&] { return IsUnlocked(padlume.Pid()) && PolicyValue(L"DisableTaskmgr") == 0; }, 10000))
      << "the right pattern unlocks: " << LockSummary(padlume.Pid());

  focus.Activate();
  PressWinKey('C');
  EXPECT_NE(WaitTopWindow(padlume.Pid(), nullptr, kVerifyTitle, 5000), nullptr);
}

TEST_F(HotkeyTest, NewTaskbarBringsTheIconBackWithTheAutoLockPicture) {
  Program padlume = Start(0);
  HWND icon = SingleTrayIcon();
  ASSERT_NE(icon, nullptr);
  Settle(300);
  const std::vector<COLORREF> normal = CapturePixels(icon);

  // Automatic locking off (tray menu, fourth item): the "off" picture.
  ASSERT_TRUE(ChooseTrayItem(padlume.Pid(), TrayItem::AutoLock));
  ASSERT_TRUE(WaitFor([&] { return CapturePixels(icon) != normal; }, 3000));
  Settle(200);
  const std::vector<COLORREF> off = CapturePixels(icon);

  // The shell loses the icon (as when Explorer restarts), then announces a new taskbar.
  NOTIFYICONDATAW nid{};
  nid.cbSize = NOTIFYICONDATAW_V1_SIZE;
  nid.hWnd = TrayForm(padlume.Pid());
  nid.uID = 0;
  ASSERT_NE(nid.hWnd, nullptr);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &nid));
  ASSERT_TRUE(WaitFor([] { return TrayIconWindows().empty(); }, 5000));
  PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  ASSERT_TRUE(WaitFor([] { return SingleTrayIcon() != nullptr; }, 5000)) << "icon not back";
  icon = SingleTrayIcon();
  Settle(300);
  EXPECT_TRUE(Resembles(CapturePixels(icon), off, normal)) << "the icon came back with the wrong picture";
  EXPECT_EQ(HoverTooltip(icon), L"Ovix PC Lock 1.0\r\nhttps://padlume.example.org");
  SaveDisplayScreenshot(L"hotkey-taskbar-created.png");

  // The menu works on the new icon: lock.
  ASSERT_TRUE(ChooseTrayItem(padlume.Pid(), TrayItem::Lock));
  EXPECT_TRUE(WaitLocked(padlume.Pid(), 10000));
}

}  // namespace
