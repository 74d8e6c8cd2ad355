// Journey: the user wants the computer locked whenever they log on. Through
// the tray menu and the verification dialog they reach the settings, choose
// "启用(On)" for 开机自动锁定 and close the dialog. The Run value then holds
// the program's path and "/StartupLock"; started with exactly that command
// line, as Windows does at log-on, Padlume locks at once, without blinds.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/Win32Util.h"
#include "tests/e2e/driver/Journey.h"

namespace {

using namespace e2e;

class StartupLockJourney : public JourneyTest {};

TEST_F(StartupLockJourney, StartupLockChosenInTheSettingsLocksTheNextStartAtOnce) {
  ASSERT_TRUE(StartReady());
  ASSERT_EQ(StartupRunValue(), L"");

  // Tray menu → 设置 → the verification dialog asks for the pattern first.
  ASSERT_TRUE(ChooseTrayItem(pid(), TrayItem::Settings)) << "the tray menu did not open or close";
  HWND verify = e2e::WaitTopWindow(pid(), nullptr, kVerifyTitle, 5000);
  ASSERT_NE(verify, nullptr) << "no verification dialog from the tray menu's 设置";
  e2e::Settle(300);
  EXPECT_TRUE(e2e::SaveDisplayScreenshot(L"journey_verify_dialog.png"));
  HWND picture = FindPicture(verify, kDialogPanelSize, kDialogPanelSize);
  ASSERT_NE(picture, nullptr) << "no 320 x 320 pattern picture in the verification dialog";
  const GridLayout layout = Layout(0);

  // A slip of the hand: wiped, the dialog stays.
  DrawPattern(DialogPath(picture, layout, {1, 2, 3}));
  e2e::Settle(900);
  EXPECT_TRUE(IsWindow(verify) && IsWindowVisible(verify)) << "a wrong pattern closed the verification dialog";
  EXPECT_EQ(e2e::FindTopWindow(pid(), nullptr, kSettingsTitle), nullptr) << "a wrong pattern opened the settings";

  // The right pattern opens the settings.
  DrawPattern(DialogPath(picture, layout, kDefaultPattern));
  HWND settings = e2e::WaitTopWindow(pid(), nullptr, kSettingsTitle, 5000);
  ASSERT_NE(settings, nullptr) << "the right pattern did not open the settings";
  EXPECT_TRUE(e2e::WaitFor([&] { return !IsWindow(verify) || !IsWindowVisible(verify); }, 3000));

  // Page 2: 开机自动锁定 → 启用(On).
  const auto tabs = Children(settings, L"SysTabControl32");
  ASSERT_FALSE(tabs.empty()) << "no tab strip in the settings dialog";
  ASSERT_TRUE(ClickTab(tabs[0], 1)) << "the page 常规选项 did not open";
  e2e::Settle(300);
  HWND startupLock = ComboBesideLabel(settings, L"开机自动锁定： ");
  ASSERT_NE(startupLock, nullptr) << "no list beside 开机自动锁定";
  EXPECT_EQ(ControlText(startupLock), L"禁用(Off)");
  ASSERT_TRUE(ChooseComboItem(startupLock, 1)) << "could not choose 启用(On)";
  EXPECT_EQ(ControlText(startupLock), L"启用(On)");
  e2e::Settle(200);
  EXPECT_TRUE(e2e::SaveDisplayScreenshot(L"journey_settings_startup_on.png"));

  HWND confirm = FindChild(settings, L"Button", L"确定");
  ASSERT_NE(confirm, nullptr) << "no button 确定";
  ClickWindow(confirm);
  ASSERT_TRUE(e2e::WaitFor([&] { return !IsWindow(settings); }, 10000)) << "the settings dialog did not close";

  // The Run value: the program's full path in quotes, a blank, /StartupLock.
  const std::wstring command = StartupRunValue();
  EXPECT_EQ(command, L"\"" + e2e::BinDir() + L"Padlume.exe\" /StartupLock");
  const auto bytes = e2e::ReadConfigBytes();
  ASSERT_TRUE(bytes && bytes->size() == kConfigFileSize);
  EXPECT_NE(DecodeConfig(*bytes, SystemAnsiCodec()).StartupLock, 0) << "StartupLock is not saved as on";

  // The user ends the program; the next log-on starts it with the Run value.
  ASSERT_TRUE(ChooseTrayItem(pid(), TrayItem::Exit)) << "the tray menu did not open or close";
  ASSERT_TRUE(padlume_.WaitExit(10000)) << "Padlume did not end after 退出";
  ASSERT_FALSE(command.empty());

  desktop().Activate();
  e2e::Settle(300);
  e2e::Program atLogOn = StartPadlumeCommandLine(command);
  ASSERT_TRUE(atLogOn.Started()) << "could not start " << Utf8(command);
  const BandWatch opening = WatchBand([](COLORREF c) { return !IsDesktopGreen(c); }, 20000);
  ASSERT_TRUE(opening.leftChanged && opening.rightChanged) << "the cover never came over the desktop";
  EXPECT_FALSE(opening.sawHalf) << "blinds at a start-up lock: left at " << opening.leftMs << " ms, right at "
                                << opening.rightMs << " ms";
  EXPECT_LE(opening.rightMs - opening.leftMs, 60);
  ASSERT_TRUE(WaitLocked(atLogOn.Pid(), 10000)) << LockSummary(atLogOn.Pid());
  EXPECT_FALSE(e2e::FindMessageBox(atLogOn.Pid())) << "a message at the start-up lock";
  e2e::Settle(300);
  EXPECT_TRUE(e2e::SaveDisplayScreenshot(L"journey_startup_lock.png"));
  EXPECT_TRUE(desktop().ShellHidden()) << desktop().ShellSummary();

  const auto path = LockPath(layout, kDefaultPattern);
  DrawPattern(path);
  EXPECT_TRUE(WaitUnlocked(atLogOn.Pid(), 15000)) << LockSummary(atLogOn.Pid());
  EXPECT_TRUE(e2e::WaitFor([&] { return desktop().ShellShown(); }, 3000)) << desktop().ShellSummary();
}

}  // namespace
