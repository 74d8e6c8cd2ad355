// Padlume.exe end to end: start-up (single instance, registry values, first
// run, lost or damaged configuration, the log-on lock argument) and the exit
// from the tray menu.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "lockscreen/rules/GridModel.h"
#include "tests/e2e/driver/Dialog.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/PadlumeApp.h"

using namespace e2e;

namespace {

const wchar_t* const kFirstRunText = L"由于是第一次运行Ovix电脑锁，\r\n为了计算机安全，请重新设置你的解锁模式。";
const wchar_t* const kLostText = L"Ovix电脑锁配置文件丢失或被损坏，为了计算机安全，请重新设置你的解锁模式。";

// "major.minor.revision" of the program file's version record.
std::wstring ProgramFileVersion() {
  const std::wstring path = BinDir() + kPadlumeExe;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<BYTE> data(size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!size || !GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
      !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &len)) {
    return L"";
  }
  return std::to_wstring(HIWORD(info->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(info->dwFileVersionMS)) + L"." +
         std::to_wstring(LOWORD(info->dwFileVersionLS));
}

// No message box of the process appears during the time given.
bool NoMessageFor(DWORD pid, int ms) {
  return !WaitFor([&] { return static_cast<bool>(FindMessageBox(pid)); }, ms);
}

// Two points of the first blind band of the cover: its left edge and near its right edge.
struct BandProbe {
  POINT left, right;
};
BandProbe FirstBand() {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int band = (width + 9) / 10;
  return BandProbe{POINT{3, 100}, POINT{band - 8, 100}};
}

// The desktop's colour, give or take the one level by which the lock's
// see-through first frame (alpha 1) darkens it.
bool LooksLikeDesktop(COLORREF pixel, COLORREF desktop) {
  auto within = [](int a, int b) { return a - b <= 2 && b - a <= 2; };
  return within(GetRValue(pixel), GetRValue(desktop)) && within(GetGValue(pixel), GetGValue(desktop)) &&
         within(GetBValue(pixel), GetBValue(desktop));
}

// Watches the first band while the cover appears: true when it was ever seen
// filled on the left and still open on the right (a blind frame).
bool SawBlindFrame(DWORD pid, const COLORREF desktop) {
  const BandProbe probe = FirstBand();
  bool partial = false;
  WaitFor(
      [&] {
        const bool l = LooksLikeDesktop(ScreenPixel(probe.left.x, probe.left.y), desktop);
        const bool r = LooksLikeDesktop(ScreenPixel(probe.right.x, probe.right.y), desktop);
        if (!l && r) partial = true;
        return IsLocked(pid) && !l && !r;
      },
      10000, 2);
  return partial;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PrepareMachine()); }
  void TearDown() override { CleanUpMachine(); }
};

TEST_F(ProgramTest, StartWritesPathAndVersionAndIsNotAFirstRunWithoutTheValue) {
  SetAppValue(L"APP_PATH", L"stale");
  SetAppValue(L"APP_VER", L"stale");
  Program padlume = StartPadlume();
  ASSERT_TRUE(padlume.Running());
  ASSERT_NE(SingleTrayIcon(), nullptr);
  EXPECT_TRUE(NoMessageFor(padlume.Pid(), 1500));
  EXPECT_EQ(AppValue(L"APP_PATH"), BinDir());
  EXPECT_EQ(AppValue(L"APP_VER"), ProgramFileVersion());
  EXPECT_EQ(ProgramFileVersion().empty(), false);
  EXPECT_EQ(AppValue(L"FirstRun"), std::nullopt);  // nothing writes it on an ordinary start
  EXPECT_TRUE(TopWindows(padlume.Pid()).empty()) << "no window is shown at start";
}

TEST_F(ProgramTest, SecondStartEndsWithoutAWindowOrMessage) {
  Program first = StartPadlume();
  ASSERT_NE(SingleTrayIcon(), nullptr);

  Program second = Program::Start(kPadlumeExe);  // beside the first, not instead of it
  ASSERT_TRUE(second.Started());
  bool sawWindow = false;
  const bool ended = WaitFor(
      [&] {
        if (!TopWindows(second.Pid()).empty()) sawWindow = true;
        return !second.Running();
      },
      10000, 5);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(sawWindow);
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(TrayIconWindows().size(), 1u) << "the second start adds no icon";
}

TEST_F(ProgramTest, MissingOrDamagedConfigurationShowsItsMessagesThenTheLostOne) {
  std::vector<uint8_t> wrongSignature;
  {
    auto bytes = EncodeConfig(QuietConfig(), SystemAnsiCodec());
    wrongSignature.assign(bytes.begin(), bytes.end());
    wrongSignature[562] = 0x22;  // 20002
  }
  std::vector<uint8_t> shortFile(wrongSignature.begin(), wrongSignature.begin() + 100);
  shortFile[0] = 0;
  // Signed, but its pattern holds dot 10 on the 3 x 3 grid: no drawing could open the lock.
  std::vector<uint8_t> unusablePattern = wrongSignature;
  unusablePattern[562] = 0x21;  // 20001
  unusablePattern[ConfigOffset::Pattern + 4 * 2] = 10;
  const struct {
    const char* name;
    bool present;
    std::vector<uint8_t> bytes;
    std::vector<std::wstring> messages;
  } cases[] = {
      {"missing", false, {}, {kLostText}},
      // Without a last good copy to fall back on, one message says it all.
      {"short", true, shortFile, {kLostText}},
      {"wrong signature", true, wrongSignature, {kLostText}},
      {"pattern no drawing matches", true, unusablePattern, {kLostText}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.present) {
      ASSERT_TRUE(WriteConfigBytes(c.bytes));
    } else {
      DeleteConfig();
    }
    Program padlume = StartPadlume(L"", Await::Nothing);
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      const MessageBoxInfo box = WaitMessageBox(padlume.Pid(), 15000);
      ASSERT_TRUE(box) << "message " << i;
      EXPECT_EQ(box.caption, L"Ovix PC Lock");
      EXPECT_EQ(box.text, c.messages[i]);
      if (i + 1 == c.messages.size()) {
        SaveScreenshot(std::wstring(L"program-lost-config-") + (c.present ? L"damaged" : L"missing") + L".png");
      }
      EXPECT_TRUE(AnswerMessageBox(box, IDOK));
    }
    EXPECT_TRUE(padlume.Running());
    KillAll(kPadlumeExe);
  }
}

TEST_F(ProgramTest, StartupLockArgumentLocksOnlyWhenExactAndAlone) {
  const struct {
    const wchar_t* args;
    bool locks;
  } cases[] = {
      {L"/StartupLock", true},
      {L"/startuplock", false},
      {L"/StartupLock extra", false},
      {L"/STARTUPLOCK", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToAnsi(c.args));
    SetPolicyValue(L"DisableTaskmgr", 0);
    Program padlume = StartPadlume(c.args);
    ASSERT_TRUE(padlume.Running());
    if (c.locks) {
      EXPECT_TRUE(WaitFor([] { return PolicyValue(L"DisableTaskmgr") == 1; }, 10000));
    } else {
      EXPECT_FALSE(WaitFor([] { return PolicyValue(L"DisableTaskmgr") == 1; }, 2000));
    }
    KillAll(kPadlumeExe);
  }
}

TEST_F(ProgramTest, StartupLockShowsTheWholePictureAtOnceEvenWithEffects) {
  ConfigRecord config = QuietConfig();
  config.Effects = 1;
  ASSERT_TRUE(WriteConfig(config));
  const COLORREF desktop = ScreenPixel(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);

  // The probe sees the blinds of an ordinary lock...
  {
    Program padlume = StartPadlume();
    FocusWindow focus;
    PressWinKey('A');
    EXPECT_TRUE(SawBlindFrame(padlume.Pid(), desktop)) << "the probe did not see the opening blinds";
    KillAll(kPadlumeExe);
  }
  // ...and none at a log-on lock.
  Program padlume = StartPadlume(L"/StartupLock", Await::Nothing);
  EXPECT_FALSE(SawBlindFrame(padlume.Pid(), desktop));
  EXPECT_TRUE(WaitLocked(padlume.Pid(), 10000)) << LockSummary(padlume.Pid());
  Settle(300);
  SaveDisplayScreenshot(L"program-startup-lock.png");
}

// A first run that finds a good settings file (left by an earlier
// installation) asks for a new pattern but keeps the file: closing the
// settings writes back what was loaded, never the defaults.
TEST_F(ProgramTest, FirstRunKeepsAGoodFileAndOpensTheSettingsFirst) {
  ConfigRecord loaded = QuietConfig();
  loaded.GridSize = 1;  // 4 x 4
  SetDefaultPattern(loaded);
  loaded.AlertWord = FixedText(L"旧的警示语", kAlertWordLength);
  loaded.AlertMode = 4;
  loaded.LockKeyboard = 1;
  loaded.DisconnectNetwork = 1;
  ASSERT_TRUE(WriteConfig(loaded));
  const auto before = ReadConfigBytes();
  ASSERT_TRUE(before);
  SetAppValue(L"FirstRun", L"0");

  Program padlume = StartPadlume(L"", Await::Nothing);
  const MessageBoxInfo box = WaitMessageBox(padlume.Pid(), 15000);
  ASSERT_TRUE(box);
  EXPECT_EQ(box.caption, L"Ovix PC Lock");
  EXPECT_EQ(box.text, kFirstRunText);
  EXPECT_EQ(AppValue(L"FirstRun"), L"1");
  SaveScreenshot(L"program-first-run.png");
  ASSERT_TRUE(AnswerMessageBox(box, IDOK));

  HWND settings = WaitTopWindow(padlume.Pid(), L"PadlumeFrmConfig", kSettingsTitle, 10000);
  ASSERT_NE(settings, nullptr);
  Settle(500);
  SaveScreenshot(L"program-first-run-settings.png");
  ASSERT_TRUE(SettingsDialog{settings}.CloseWithOk());
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(settings); }, 10000));

  // Saved on closing: the loaded record as it was (its plain dots taken over), and its copy the same.
  EXPECT_TRUE(TakenOver(ReadConfigBytes(), *before)) << "the first run wrote over the user's file";
  EXPECT_EQ(ReadFileBytes(PadlumeConfigPath() + L".good"), ReadConfigBytes());
}

TEST_F(ProgramTest, ExitChosenWhileTheFirstRunSettingsAreOpenEndsWithoutLocking) {
  SetAppValue(L"FirstRun", L"0");
  SetPolicyValue(L"DisableTaskmgr", 0);
  Program padlume = StartPadlume(L"", Await::Nothing);
  const MessageBoxInfo box = WaitMessageBox(padlume.Pid(), 15000);
  ASSERT_TRUE(box);
  ASSERT_TRUE(AnswerMessageBox(box, IDOK));
  ASSERT_NE(WaitTopWindow(padlume.Pid(), L"PadlumeFrmConfig", kSettingsTitle, 10000), nullptr);
  ASSERT_NE(SingleTrayIcon(), nullptr);
  ChooseTrayItem(padlume.Pid(), TrayItem::Exit);
  EXPECT_TRUE(padlume.WaitExit(10000));
  EXPECT_EQ(PolicyValue(L"DisableTaskmgr"), 0) << "no lock after the exit";
}

TEST_F(ProgramTest, ExitFromTheTrayMenuReleasesEverything) {
  Program padlume = StartPadlume();
  ASSERT_NE(SingleTrayIcon(), nullptr);
  // Set by an administrator while unlocked: the exit leaves them as they are.
  SetPolicyValue(L"DisableTaskmgr", 1);
  SetPolicyValue(L"NoLogoff", 1);
  SetPolicyValue(L"NoClose", 1);
  SetPolicyValue(L"HideFastUserSwitching", 1);

  // The shell's taskbar left hidden: exit shows it whatever its state.
  HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (taskbar) ShowWindow(taskbar, SW_HIDE);

  ChooseTrayItem(padlume.Pid(), TrayItem::Exit);
  EXPECT_TRUE(padlume.WaitExit(10000));
  EXPECT_TRUE(WaitFor([] { return TrayIconWindows().empty(); }, 5000)) << "tray icon gone";
  if (taskbar) {
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(taskbar) != FALSE; }, 5000)) << "taskbar shown again";
  }
  for (const wchar_t* name : {L"DisableTaskmgr", L"NoLogoff", L"NoClose", L"HideFastUserSwitching"}) {
    SCOPED_TRACE(ToAnsi(name));
    EXPECT_EQ(PolicyValue(name), 1);
  }
  // Win+A is free again for another program.
  FocusWindow focus;
  EXPECT_TRUE(RegisterHotKey(focus.hwnd(), 1, MOD_WIN, 'A'));
  UnregisterHotKey(focus.hwnd(), 1);
}

}  // namespace
