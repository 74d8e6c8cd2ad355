// Journey: the very first start. The installer left FirstRun = "0"; Padlume
// says so, opens its settings, the user draws a pattern of their own, keeps
// a picture of it, looks through the pages and closes the dialog. The
// configuration file then holds the new pattern, and it is the one that
// opens the lock.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/Win32Util.h"
#include "core/rules/PatternVerifier.h"
#include "tests/e2e/driver/Journey.h"

namespace {

using namespace e2e;

const std::vector<int> kNewPattern = {1, 2, 3, 5, 7, 8, 9};  // a "Z"
const wchar_t* const kFirstRunText = L"由于是第一次运行Ovix电脑锁，\r\n为了计算机安全，请重新设置你的解锁模式。";

class FirstStartJourney : public JourneyTest {
 protected:
  void SetUp() override {
    JourneyTest::SetUp();
    e2e::DeleteConfig();  // a fresh installation
    e2e::SetAppValue(L"FirstRun", std::wstring(L"0"));
    backup_ = TempFile(L"journey_pattern.bmp");
    DeleteFileW(backup_.c_str());
  }
  void TearDown() override {
    JourneyTest::TearDown();
    DeleteFileW(backup_.c_str());
  }
  std::wstring backup_;
};

bool IsWhite(uint32_t p) { return ((p >> 16) & 0xFF) > 235 && ((p >> 8) & 0xFF) > 235 && (p & 0xFF) > 235; }
bool IsBlue(uint32_t p) { return ((p >> 16) & 0xFF) < 60 && (p & 0xFF) > 200; }

TEST_F(FirstStartJourney, NewPatternIsSetBackedUpSavedAndOpensTheLock) {
  padlume_ = StartPadlume(L"", Await::Nothing);
  ASSERT_TRUE(padlume_.Started());

  // The first-run message, then the settings dialog.
  const e2e::MessageBoxInfo hello = WaitMessage(pid(), L"Ovix PC Lock", kFirstRunText, 20000);
  ASSERT_TRUE(hello) << "no first-run message; shown instead: " << Utf8(e2e::FindMessageBox(pid()).text);
  EXPECT_EQ(e2e::AppValue(L"FirstRun").value_or(L""), L"1") << "FirstRun is not set to 1 once the first run was seen";
  e2e::Settle(200);
  EXPECT_TRUE(e2e::SaveDisplayScreenshot(L"journey_first_run.png"));
  ASSERT_TRUE(e2e::AnswerMessageBox(hello, IDOK));

  HWND settings = e2e::WaitTopWindow(pid(), nullptr, kSettingsTitle, 10000);
  ASSERT_NE(settings, nullptr) << "no settings dialog after the first-run message";
  e2e::Settle(300);
  EXPECT_FALSE(e2e::ReadConfigBytes()) << "the configuration was written before the dialog closed";
  EXPECT_TRUE(e2e::SaveDisplayScreenshot(L"journey_settings_page1.png"));

  // Page 1: a new pattern.
  HWND reset = FindChild(settings, L"Button", L"重设解锁模式");
  HWND picture = FindPicture(settings, kDialogPanelSize, kDialogPanelSize);
  ASSERT_NE(reset, nullptr) << "no button 重设解锁模式";
  ASSERT_NE(picture, nullptr) << "no 320 x 320 pattern picture on the first page";
  ClickWindow(reset);
  e2e::Settle(300);
  const GridLayout layout = Layout(0);
  const auto path = DialogPath(picture, layout, kNewPattern);
  DrawPattern(path);

  const e2e::MessageBoxInfo done =
      WaitMessage(pid(), L"Ovix PC Lock", L"重设解锁模式成功，请务必记住该解锁模式！", 5000);
  ASSERT_TRUE(done) << "the new pattern was not accepted; shown: " << Utf8(e2e::FindMessageBox(pid()).text);
  ASSERT_TRUE(e2e::AnswerMessageBox(done, IDOK));
  const e2e::MessageBoxInfo ask =
      WaitMessage(pid(), L"备份解锁模式", L"是否需要备份该解锁模式，以防忘记解锁模式？", 5000);
  ASSERT_TRUE(ask) << "no offer to back the pattern up";
  ASSERT_TRUE(e2e::AnswerMessageBox(ask, IDYES));

  // The backup: a save dialog, a file name typed by the user.
  HWND save = e2e::WaitTopWindow(pid(), L"#32770", L"Ovix电脑锁 - 备份解锁模式", 10000);
  ASSERT_NE(save, nullptr) << "no save dialog for the backup picture";
  e2e::Settle(500);
  EXPECT_TRUE(e2e::SaveDisplayScreenshot(L"journey_backup_dialog.png"));
  HWND name = FileNameEdit(save);
  ASSERT_NE(name, nullptr) << "no file name box in the save dialog";
  EXPECT_EQ(ControlText(name), L"PadlumePattern.bmp");
  ClickWindow(name);
  e2e::KeyPress(VK_END);
  e2e::KeyChord({VK_SHIFT, VK_HOME});
  e2e::TypeText(backup_);
  e2e::KeyPress(VK_RETURN);
  ASSERT_TRUE(e2e::WaitFor([&] { return !IsWindow(save) || !IsWindowVisible(save); }, 10000))
      << "the save dialog stayed open";
  ASSERT_TRUE(e2e::WaitFor([&] { return FileExists(backup_); }, 5000)) << "no backup picture at " << Utf8(backup_);
  e2e::Settle(300);

  // The picture: white, the dots, blue lines along the new pattern only.
  int width = 0, height = 0;
  const auto pixels = ReadBitmapFile(backup_, width, height);
  ASSERT_TRUE(pixels) << "the backup is not a readable BMP file";
  EXPECT_EQ(width, kDialogPanelSize);
  EXPECT_EQ(height, kDialogPanelSize);
  if (pixels && width == kDialogPanelSize && height == kDialogPanelSize) {
    auto at = [&](int x, int y) { return (*pixels)[static_cast<std::size_t>(y) * width + x]; };
    auto between = [&](int a, int b) {
      return at((layout.DialogDots[a].CenterX + layout.DialogDots[b].CenterX) / 2,
                (layout.DialogDots[a].CenterY + layout.DialogDots[b].CenterY) / 2);
    };
    EXPECT_TRUE(IsWhite(at(2, 2))) << "the picture's background is not white";
    EXPECT_TRUE(IsBlue(between(1, 2))) << "no line from dot 1 to dot 2";
    EXPECT_TRUE(IsBlue(between(3, 5))) << "no line from dot 3 to dot 5";
    EXPECT_TRUE(IsBlue(between(8, 9))) << "no line from dot 8 to dot 9";
    EXPECT_FALSE(IsBlue(between(1, 4))) << "a line from dot 1 to dot 4 that the pattern does not have";
    EXPECT_FALSE(IsBlue(between(6, 9))) << "a line from dot 6 to dot 9 that the pattern does not have";
  }

  // A look at the other pages.
  HWND tabs = FindChild(settings, L"SysTabControl32");
  ASSERT_NE(tabs, nullptr) << "no tab strip in the settings dialog";
  for (int page = 2; page <= 4; ++page) {
    EXPECT_TRUE(ClickTab(tabs, page - 1)) << "tab " << page << " did not open";
    e2e::Settle(300);
    EXPECT_TRUE(e2e::SaveDisplayScreenshot(L"journey_settings_page" + std::to_wstring(page) + L".png"));
  }

  // 确定 closes the dialog and writes the file.
  HWND confirm = FindChild(settings, L"Button", L"确定");
  ASSERT_NE(confirm, nullptr) << "no button 确定";
  ClickWindow(confirm);
  ASSERT_TRUE(e2e::WaitFor([&] { return !IsWindow(settings); }, 10000)) << "the settings dialog did not close";

  const auto bytes = e2e::ReadConfigBytes();
  ASSERT_TRUE(bytes) << "no configuration file at " << Utf8(e2e::PadlumeConfigPath());
  ASSERT_EQ(bytes->size(), kConfigFileSize);
  const ConfigRecord saved = DecodeConfig(*bytes, SystemAnsiCodec());
  EXPECT_EQ(saved.Signature, kConfigSignature);
  // The new pattern is saved as its verifier (it opens the lock below), no plain dot in the file.
  EXPECT_EQ(StoredFormOf(saved.Pattern), StoredPatternForm::Verifier) << "the file holds no verifier";
  // The rest are the first-run defaults.
  const ConfigRecord defaults = DefaultConfig();
  EXPECT_EQ(saved.GridSize, 0);
  EXPECT_EQ(saved.AutoHideSeconds, defaults.AutoHideSeconds);
  EXPECT_EQ(saved.AutoLockSeconds, defaults.AutoLockSeconds);
  EXPECT_EQ(saved.MonitorOffSeconds, defaults.MonitorOffSeconds);
  EXPECT_EQ(saved.AlertThreshold, defaults.AlertThreshold);
  EXPECT_EQ(saved.AlertMode, defaults.AlertMode);
  EXPECT_EQ(saved.AlertWord, defaults.AlertWord);
  EXPECT_EQ(saved.Effects, 1);

  // The new pattern is the one that opens the lock.
  ASSERT_TRUE(WaitReady(pid(), 10000)) << LockSummary(pid());
  ASSERT_TRUE(LockWithHotkey());
  const auto unlock = LockPath(layout, kNewPattern);
  DrawPattern(unlock);
  EXPECT_TRUE(WaitUnlocked(pid(), 15000)) << "the new pattern did not open the lock: " << LockSummary(pid());
  EXPECT_FALSE(e2e::FindMessageBox(pid()));
}

}  // namespace
