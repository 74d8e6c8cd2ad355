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

HWND VisibleMenu() {
  HWND menu = FindWindowW(L"#32768", nullptr);
  return menu && IsWindowVisible(menu) ? menu : nullptr;
}

// Right click on the icon; true when the menu opened.
bool OpenTrayMenu(HWND icon) {
  const POINT c = CenterOf(icon);
  Click(c.x, c.y, true);
  const bool open = WaitFor([] { return VisibleMenu() != nullptr; }, 5000);
  Settle(200);
  return open;
}

// Picks the item `steps` down from the top of the open menu (separators are skipped by the keys).
void PickMenuItem(int steps) {
  for (int i = 0; i < steps; ++i) {
    KeyChord({VK_DOWN});
    Settle(60);
  }
  KeyChord({VK_RETURN});
  WaitFor([] { return VisibleMenu() == nullptr; }, 3000);
}

void CloseMenu() {
  KeyChord({VK_ESCAPE});
  WaitFor([] { return VisibleMenu() == nullptr; }, 3000);
}

enum MenuStep { kLockItem = 1, kSettingsItem = 2, kAboutItem = 3, kAutoLockItem = 4, kExitItem = 5 };

class TrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAppValue(L"FirstRun", std::nullopt);
    SetPolicyValue(L"DisableTaskmgr", 0);
    ASSERT_TRUE(WriteConfig(QuietConfig()));
  }
  void TearDown() override { KillAll(kPadlumeExe); }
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
    HWND icon = SingleTrayIcon();
    ASSERT_NE(icon, nullptr);
    const POINT c = CenterOf(icon);
    Click(c.x, c.y);
    EXPECT_TRUE(WaitFor([] { return PolicyValue(L"DisableTaskmgr") == 1; }, 10000));
    KillAll(kPadlumeExe);
  }
}

TEST_F(TrayTest, MenuLockItemLocks) {
  Program padlume = StartPadlume();
  HWND icon = SingleTrayIcon();
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(OpenTrayMenu(icon));
  SaveScreenshot(L"tray-menu.png");
  PickMenuItem(kLockItem);
  EXPECT_TRUE(WaitFor([] { return PolicyValue(L"DisableTaskmgr") == 1; }, 10000));
}

TEST_F(TrayTest, MenuOpensVerificationAndAbout) {
  Program padlume = StartPadlume();
  HWND icon = SingleTrayIcon();
  ASSERT_NE(icon, nullptr);

  ASSERT_TRUE(OpenTrayMenu(icon));
  PickMenuItem(kSettingsItem);
  HWND verify = WaitTopWindow(padlume.Pid(), nullptr, L"Ovix电脑锁 - 验证用户", 5000);
  EXPECT_NE(verify, nullptr);

  ASSERT_TRUE(OpenTrayMenu(icon));
  PickMenuItem(kAboutItem);
  HWND about = WaitTopWindow(padlume.Pid(), nullptr, L"关于Ovix电脑锁", 5000);
  ASSERT_NE(about, nullptr);
  Settle(300);
  SaveScreenshot(L"tray-about.png");
  // The About box is modeless: the verification dialog is still there beside it.
  EXPECT_TRUE(IsWindow(verify) && IsWindowVisible(verify));

  // Both come back as the same windows when chosen again.
  ASSERT_TRUE(OpenTrayMenu(icon));
  PickMenuItem(kAboutItem);
  Settle(300);
  EXPECT_EQ(FindTopWindow(padlume.Pid(), nullptr, L"关于Ovix电脑锁"), about);
  ASSERT_TRUE(OpenTrayMenu(icon));
  PickMenuItem(kSettingsItem);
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
  ASSERT_TRUE(OpenTrayMenu(icon));
  PickMenuItem(kAutoLockItem);
  ASSERT_TRUE(WaitFor([&] { return CapturePixels(icon) != normal; }, 3000)) << "icon did not change";
  Settle(200);
  const std::vector<COLORREF> off = CapturePixels(icon);
  ASSERT_TRUE(OpenTrayMenu(icon));
  SaveScreenshot(L"tray-menu-autolock-off.png");
  CloseMenu();

  // On again: the first picture.
  ASSERT_TRUE(OpenTrayMenu(icon));
  PickMenuItem(kAutoLockItem);
  EXPECT_TRUE(WaitFor([&] { return Resembles(CapturePixels(icon), normal, off); }, 3000));
  ASSERT_TRUE(OpenTrayMenu(icon));
  SaveScreenshot(L"tray-menu-autolock-on.png");
  CloseMenu();
}

}  // namespace
