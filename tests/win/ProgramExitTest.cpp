// Exit chosen from the tray menu while a message box of the program is up.
// The tray stays usable during a message box, whose loop dispatches the
// menu's command: the exit then runs inside the handler that showed the box.
// The handler must go on with its form still there, nothing may be shown
// after the exit began, and the forms are released once the loops are done.
//
// Each case ends the program's state for good, so CTest runs each in a
// process of its own (win_exit_*), under Wine's heap checking.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Forms.h"
#include "app/FrmTray.h"
#include "app/ModMain.h"
#include "core/ConfigFile.h"
#include "core/ImageCache.h"
#include "core/ModDraw.h"
#include "core/Registry.h"
#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "lockscreen/rules/GridModel.h"
#include "settings/FrmConfig.h"
#include "tests/win/KnownState.h"

namespace {

// Dispatches until the quit message arrives (it ends every loop of the program).
bool RunUntilQuit(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  MSG msg;
  while (GetTickCount() - start < timeoutMs) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return true;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return false;
}

class ProgramExit : public ::testing::Test {
 protected:
  // The exit shows the shell windows, as the program's exit does: put back as they were.
  ShellWindowsKept shellWindows_;

  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"padlume_exit_test\\";
    CreateDirectoryW(folder_.c_str(), nullptr);
    Paths::AppPath = folder_;
    Paths::ConfigFilePath = folder_ + L"OvixPLS.cfg";
    StartGdiPlus();
    Config = ConfigRecord();
    ApplyDefaultValues(Config);
    SetDefaultPattern(Config);
    InitScreenMetrics();
    LoadImages();
    App::Forms.Tray = FrmTray::Create();
    ASSERT_TRUE(App::Forms.Tray);
    tray_ = App::Forms.Tray->hwnd();
    previousSink_ = SetMessageSink([this](HWND, const std::wstring& text, const std::wstring&, UINT flags) {
      shown_.push_back(text);
      if (onMessage_) onMessage_(text);
      return (flags & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    });
  }

  void TearDown() override {
    SetMessageSink(previousSink_);
    DeleteRegValue(kRunKey, L"Ovix PC Lock");
    DeleteFileW(Paths::ConfigFilePath.c_str());
    RemoveDirectoryW(folder_.c_str());
  }

  // What the tray menu's exit item does: its command reaches the tray window.
  void ChooseExitFromTheTray() { SendMessageW(tray_, WM_COMMAND, FrmTray::kFirstItemId + FrmTray::kExit, 0); }

  // The loops end, then the rest of the exit; nothing is left of the forms.
  void FinishAndExpectNothingLeft() {
    EXPECT_TRUE(RunUntilQuit(5000)) << "the exit did not end the message loop";
    FinishExit();
    EXPECT_FALSE(App::Forms.Config);
    EXPECT_FALSE(App::Forms.Tray);
    EXPECT_FALSE(IsWindow(tray_));
    EXPECT_EQ(FindWindowW(L"PadlumeFrmConfig", nullptr), nullptr);
  }

  std::vector<std::wstring> shown_;
  std::function<void(const std::wstring&)> onMessage_;
  HWND tray_ = nullptr;

 private:
  std::wstring folder_;
  MessageSink previousSink_;
};

}  // namespace

// The new pattern is accepted and "saved successfully" is up; exit is chosen.
// The pattern page's handler returns to its form, asks no backup question,
// and the dialog is gone only after the loops have ended.
TEST_F(ProgramExit, FromTheTrayWhileTheSettingsDialogShowsAMessage) {
  const std::wstring success = L"重设解锁模式成功，请务必记住该解锁模式！";
  onMessage_ = [&](const std::wstring& text) {
    if (text == success) ChooseExitFromTheTray();
  };
  ShowFrmConfig(false);
  ASSERT_TRUE(App::Forms.Config);
  FrmConfig& form = *App::Forms.Config;
  const HWND dialog = form.hwnd();
  PumpPendingMessages();

  SendMessageW(form.CmdReset(0), BM_CLICK, 0, 0);  // enter a new pattern
  const HWND picture = form.PicReset()->hwnd();
  auto at = [](int dot) {
    return MAKELPARAM(PatternGrid::Grid.DialogDots[dot].CenterX, PatternGrid::Grid.DialogDots[dot].CenterY);
  };
  SendMessageW(picture, WM_LBUTTONDOWN, MK_LBUTTON, at(1));
  for (int dot : {2, 3, 6}) SendMessageW(picture, WM_MOUSEMOVE, MK_LBUTTON, at(dot));
  SendMessageW(picture, WM_LBUTTONUP, 0, at(6));

  EXPECT_TRUE(ProgramExiting());
  EXPECT_EQ(shown_, std::vector<std::wstring>{success}) << "a message was shown after the exit began";
  EXPECT_TRUE(IsWindow(dialog)) << "the dialog went while its handler ran";
  EXPECT_FALSE(IsWindowVisible(dialog)) << "the dialog stays on the screen after the exit began";
  FinishAndExpectNothingLeft();
  EXPECT_EQ(shown_.size(), 1u);
}

// The first-run message is up (start-up has not reached the message loop);
// exit is chosen. The settings dialog is not created afterwards.
TEST_F(ProgramExit, FromTheTrayWhileTheFirstRunMessageIsUp) {
  onMessage_ = [&](const std::wstring&) { ChooseExitFromTheTray(); };
  ApplyDefaultConfig(0);
  EXPECT_TRUE(ProgramExiting());
  EXPECT_EQ(shown_.size(), 1u);
  EXPECT_FALSE(App::Forms.Config) << "the settings dialog was created after the exit began";
  EXPECT_EQ(FindWindowW(L"PadlumeFrmConfig", nullptr), nullptr);
  FinishAndExpectNothingLeft();
}
