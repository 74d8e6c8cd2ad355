#pragma once
// The user journeys: the machine a user starts from (the configuration file
// and the registry), a stand-in desktop with the shell windows a lock hides,
// the fixture every journey shares, and what the lock screen shows (the
// pattern colours, the background picture, the alarm, the blinds).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "lockscreen/rules/GridModel.h"
#include "tests/e2e/driver/Dialog.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/PadlumeApp.h"

namespace e2e {

// ---- the desktop ------------------------------------------------------------

// A thread of the test that owns stand-ins for the shell's windows (desktop
// icons "Progman"/"ShellDll_DefView", start button "Button"; the taskbar is
// Wine's own "Shell_TrayWnd" when there is one) and a green window the user
// "works" in, below the tray area, so that the opening and closing blinds can
// be told from the desktop.
class Desktop {
 public:
  Desktop();
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  HWND DesktopIcons() const { return icons_; }
  HWND Taskbar() const { return FindWindowW(L"Shell_TrayWnd", nullptr); }
  HWND StartButton() const { return button_; }
  HWND Work() const { return work_; }

  // Every shell window visible / hidden.
  bool ShellShown() const;
  bool ShellHidden() const;
  std::string ShellSummary() const;
  void ShowShell();
  void HideShell();  // what a lock that never ended leaves behind

  // Clicks the work window, which makes it the foreground window (hotkeys
  // reach the system only while a window has the focus).
  void Activate();

 private:
  void Run();
  std::thread thread_;
  DWORD threadId_ = 0;
  HWND icons_ = nullptr, button_ = nullptr, work_ = nullptr;
  UniqueKernelHandle ready_;
};

// The green of the work window, which covers the screen below the tray area.
bool IsDesktopGreen(COLORREF c);

// No pixel of the work window shows on a grid over the screen; `where`
// receives the first one seen ("x,y").
bool DesktopCovered(std::string* where = nullptr);

// Lock with Win+A from the work window.
void PressLockHotkey(Desktop& desktop);

// ---- the journey -------------------------------------------------------------

// What every journey shares: the machine prepared with Record()
// (PrepareMachine) and the stand-in desktop on the screen before, the
// machine cleaned up after (CleanUpMachine), and the program under test.
class JourneyTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The configuration the journey starts with (DefaultConfig unless a journey says otherwise).
  virtual ConfigRecord Record() const { return DefaultConfig(); }
  // The opening of a journey: Padlume started (StartPadlume) as padlume_ and
  // ready (WaitReady: its windows loaded, its icon in the tray, within 20 s).
  ::testing::AssertionResult StartReady(const std::wstring& args = L"");
  // Locks with Win+A from the work window, waits until locked (WaitLocked,
  // 10 s) and lets the screen settle.
  ::testing::AssertionResult LockWithHotkey();

  Desktop& desktop() { return *desktop_; }
  DWORD pid() const { return padlume_.Pid(); }
  Program padlume_;

 private:
  std::unique_ptr<Desktop> desktop_;
};

// ---- the lock screen -------------------------------------------------------------

// The two pattern colours on the screen (0xFF003FFF blue, 0xFFFF0000 red).
bool IsPatternBlue(COLORREF c);
bool IsPatternRed(COLORREF c);
std::string Describe(COLORREF c);

// The built-in background picture as the cover shows it (stretched to the
// screen), cut to the region; empty when it cannot be made.
std::vector<uint32_t> ExpectedCover(const Region& r);
// The region around the pattern panel (the dots, not the clock lines).
Region PanelRegion(const GridLayout& layout);

// Which alarm picture is on the screen, from the middle of its lamp.
enum class AlarmPicture { None, Red, Blue };
AlarmPicture AlarmPictureShown(const GridLayout& layout);
// The line "系统已被锁定，距离解锁还剩 N 秒" below the picture.
Region CountdownRegion();

// Watches a left and a right pixel of one blind band while `changed` turns
// true for each; the blinds sweep each band from its left edge to the right.
struct BandWatch {
  bool leftChanged = false, rightChanged = false;
  int leftMs = -1, rightMs = -1;  // when each changed, from the start of the watch
  bool sawHalf = false;           // a sample with the left pixel changed and the right not
};
BandWatch WatchBand(const std::function<bool(COLORREF)>& changed, int timeoutMs);

}  // namespace e2e
