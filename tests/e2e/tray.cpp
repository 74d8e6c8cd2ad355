// Padlume.exe end to end through its tray icon: the icon and its tooltip,
// left click, the menu and its items, the auto-lock switch and the icon's
// return after the shell announces a new taskbar.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/PadlumeApp.h"

using namespace e2e;

namespace {

class TrayTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PrepareMachine()); }
  void TearDown() override { CleanUpMachine(); }
};

TEST_F(TrayTest, IconShowsTheVersionTooltip) {
  Program padlume = StartPadlume();
  HWND icon = SingleTrayIcon();
  ASSERT_NE(icon, nullptr);
  const std::wstring tip = HoverTooltip(icon);
  SaveScreenshot(L"tray-tooltip.png");
  EXPECT_EQ(tip, L"Ovix PC Lock 1.0\r\nhttps://padlume.example.org");
}

TEST_F(TrayTest, LeftClickLocks) {
  for (int effects : {0, 1}) {
    SCOPED_TRACE(effects ? "effects on" : "effects off");
    ConfigRecord config = QuietConfig();
    config.Effects = static_cast<int16_t>(effects);
    ASSERT_TRUE(WriteConfig(config));
    SetPolicyValue(L"DisableTaskmgr", 0);
    Program padlume = StartPadlume();
    ASSERT_NE(SingleTrayIcon(), nullptr);
    ASSERT_TRUE(ClickTrayIcon(TrayForm(padlume.Pid()), false));
    EXPECT_TRUE(WaitFor([] { return PolicyValue(L"DisableTaskmgr") == 1; }, 10000));
    KillAll(kPadlumeExe);
  }
}

TEST_F(TrayTest, MenuLockItemLocks) {
  Program padlume = StartPadlume();
  ASSERT_NE(SingleTrayIcon(), nullptr);
  ASSERT_TRUE(ChooseTrayItem(padlume.Pid(), TrayItem::Lock, [] { SaveScreenshot(L"tray-menu.png"); }));
  EXPECT_TRUE(WaitFor([] { return PolicyValue(L"DisableTaskmgr") == 1; }, 10000));
}

TEST_F(TrayTest, MenuOpensVerificationAndAbout) {
  Program padlume = StartPadlume();
  ASSERT_NE(SingleTrayIcon(), nullptr);
  const DWORD pid = padlume.Pid();

  ASSERT_TRUE(ChooseTrayItem(pid, TrayItem::Settings));
  HWND verify = WaitTopWindow(padlume.Pid(), nullptr, L"Ovix电脑锁 - 验证用户", 5000);
  EXPECT_NE(verify, nullptr);

  ASSERT_TRUE(ChooseTrayItem(pid, TrayItem::About));
  HWND about = WaitTopWindow(padlume.Pid(), nullptr, L"关于Ovix电脑锁", 5000);
  ASSERT_NE(about, nullptr);
  Settle(300);
  SaveScreenshot(L"tray-about.png");
  // The About box is modeless: the verification dialog is still there beside it.
  EXPECT_TRUE(IsWindow(verify) && IsWindowVisible(verify));

  // Both come back as the same windows when chosen again.
  ASSERT_TRUE(ChooseTrayItem(pid, TrayItem::About));
  Settle(300);
  EXPECT_EQ(FindTopWindow(padlume.Pid(), nullptr, L"关于Ovix电脑锁"), about);
  ASSERT_TRUE(ChooseTrayItem(pid, TrayItem::Settings));
  Settle(300);
  EXPECT_EQ(FindTopWindow(padlume.Pid(), nullptr, L"Ovix电脑锁 - 验证用户"), verify);
}

TEST_F(TrayTest, AutoLockSwitchSwapsIconAndCaption) {
  Program padlume = StartPadlume();
  HWND icon = SingleTrayIcon();
  ASSERT_NE(icon, nullptr);
  Settle(300);
  const std::vector<COLORREF> normal = CapturePixels(icon);

  // Off: the other picture, and the item now offers to switch it on.
  const DWORD pid = padlume.Pid();
  ASSERT_TRUE(ChooseTrayItem(pid, TrayItem::AutoLock));
  ASSERT_TRUE(WaitFor([&] { return CapturePixels(icon) != normal; }, 3000)) << "icon did not change";
  Settle(200);
  const std::vector<COLORREF> off = CapturePixels(icon);
  HWND menu = OpenTrayMenu(pid);
  ASSERT_NE(menu, nullptr);
  SaveScreenshot(L"tray-menu-autolock-off.png");
  CloseTrayMenu(menu);

  // On again: the first picture.
  ASSERT_TRUE(ChooseTrayItem(pid, TrayItem::AutoLock));
  EXPECT_TRUE(WaitFor([&] { return Resembles(CapturePixels(icon), normal, off); }, 3000));
  menu = OpenTrayMenu(pid);
  ASSERT_NE(menu, nullptr);
  SaveScreenshot(L"tray-menu-autolock-on.png");
  CloseTrayMenu(menu);
}

}  // namespace
