// Journeys: how Padlume ends. Exit from the tray menu leaves nothing behind;
// a program killed while locked leaves the policy values set, and the
// maintenance tool's "/Fix" repairs them.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/driver/Journey.h"

namespace {

using namespace e2e;

constexpr int kTestHotkeyId = 0x4A4B;

class ExitJourney : public JourneyTest {};

// True when this test program can take Win+A itself (no one else holds it).
bool CanRegisterWinA() {
  if (!RegisterHotKey(nullptr, kTestHotkeyId, MOD_WIN, 'A')) return false;
  UnregisterHotKey(nullptr, kTestHotkeyId);
  return true;
}

TEST_F(ExitJourney, AboutThenLockFromTheTrayThenExitLeavesNothingBehind) {
  ASSERT_TRUE(StartReady());
  const HWND trayForm = e2e::TrayForm(pid());
  EXPECT_FALSE(CanRegisterWinA()) << "Padlume does not hold the hotkey Win+A";

  // The About box from the tray menu.
  ASSERT_TRUE(ChooseTrayItem(pid(), TrayItem::About, [] { e2e::SaveDisplayScreenshot(L"journey_tray_menu.png"); }))
      << "the tray menu did not open or close";
  HWND about = e2e::WaitTopWindow(pid(), nullptr, L"关于Ovix电脑锁", 5000);
  ASSERT_NE(about, nullptr) << "no About box from the tray menu";
  e2e::Settle(300);
  EXPECT_TRUE(e2e::SaveDisplayScreenshot(L"journey_about.png"));
  HWND ok = FindChild(about, L"Button", L"&OK");
  ASSERT_NE(ok, nullptr) << "no OK button on the About box";
  ClickWindow(ok);
  EXPECT_TRUE(e2e::WaitFor([&] { return !IsWindow(about) || !IsWindowVisible(about); }, 5000));

  // A left click on the tray icon locks; the pattern unlocks.
  ASSERT_TRUE(ClickTrayIcon(trayForm, false)) << "the tray icon is not on the screen";
  ASSERT_TRUE(WaitLocked(pid(), 10000)) << "a click on the tray icon did not lock: " << LockSummary(pid());
  e2e::Settle(300);
  const auto path = LockPath(Layout(0), kDefaultPattern);
  DrawPattern(path);
  ASSERT_TRUE(WaitUnlocked(pid(), 15000)) << LockSummary(pid());

  // Whatever state the shell is in when the user exits, exit shows it; policy
  // values an administrator set while unlocked stay as they are.
  for (const wchar_t* name : kPolicyNames) SetPolicyValue(name, 1);
  desktop().HideShell();
  ASSERT_TRUE(desktop().ShellHidden());

  ASSERT_TRUE(ChooseTrayItem(pid(), TrayItem::Exit)) << "the tray menu did not open or close";
  ASSERT_TRUE(padlume_.WaitExit(10000)) << "Padlume did not end after 退出";

  EXPECT_TRUE(CanRegisterWinA()) << "Win+A is still taken after the exit";
  EXPECT_FALSE(TrayIconShown(trayForm)) << "the tray icon is still there after the exit";
  EXPECT_TRUE(e2e::TrayIconWindows().empty()) << "an icon is still shown in the tray";
  EXPECT_TRUE(AllPoliciesAre(1)) << PolicySummary();
  EXPECT_TRUE(desktop().ShellShown()) << desktop().ShellSummary();
}

TEST_F(ExitJourney, KilledWhileLockedLeavesThePoliciesWhichTheToolRepairs) {
  ASSERT_TRUE(StartReady());
  ASSERT_TRUE(LockWithHotkey());

  // The process dies in the middle of the lock.
  padlume_.Kill();
  EXPECT_EQ(PolicyValue(L"DisableTaskmgr"), 1) << PolicySummary();
  EXPECT_EQ(PolicyValue(L"HideFastUserSwitching"), 1) << PolicySummary();
  EXPECT_EQ(PolicyValue(L"NoLogoff"), 1) << PolicySummary();
  EXPECT_TRUE(desktop().ShellHidden()) << desktop().ShellSummary();

  // The maintenance tool repairs what was left.
  e2e::Program tool = StartTool(L"/Fix");
  ASSERT_TRUE(tool.Started());
  const e2e::MessageBoxInfo box =
      WaitMessage(tool.Pid(), L"Ovix PC Lock", L"Fix troubles of abnormal program termination successfully", 15000);
  ASSERT_TRUE(box) << "no message from PadlumeTool /Fix";
  EXPECT_TRUE(e2e::AnswerMessageBox(box, IDOK));
  EXPECT_TRUE(tool.WaitExit(10000));
  EXPECT_TRUE(AllPoliciesAre(0)) << PolicySummary();
  EXPECT_TRUE(desktop().ShellShown()) << desktop().ShellSummary();
}

}  // namespace
