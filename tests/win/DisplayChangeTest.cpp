// Display changes while locked, on the real forms of this test program: a
// DPI change makes every picture again, and the black cover of a changed
// screen comes at once, from a thread of its own, and goes when the lock
// fits the screens again. (A real change of the screens is end-to-end:
// e2e_display_change.)
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "app/Forms.h"
#include "app/LockController.h"
#include "core/ConfigFile.h"
#include "core/ImageCache.h"
#include "core/rules/LockState.h"
#include "session/DisplayChangeCover.h"
#include "session/DisplayWatch.h"
#include "session/ModHookKeys.h"
#include "session/ShellControl.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/win/KnownState.h"
#include "tests/win/LockScreenWorld.h"

namespace {

class DisplayChangeWin : public PlainLockTest {
 protected:
  static std::array<uint32_t, kImageSlots> Generations() { return ImageCache.Generation; }
  static void SendDpiChanged(HWND window, int dpi) {
    RECT suggested{0, 0, 640, 480};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  }
};

bool FitsPrimaryScreen(HWND window) {
  RECT r{};
  return GetWindowRect(window, &r) && r.left == 0 && r.top == 0 && r.right == GetSystemMetrics(SM_CXSCREEN) &&
         r.bottom == GetSystemMetrics(SM_CYSCREEN);
}

}  // namespace

// The pictures are made for a DPI: after a WM_DPICHANGED every one is made
// again (the rings and the alarm pictures too, not only the screen-sized
// ones), at once while locked, at the next lock otherwise; a keep-on-top
// check with no change makes none.
TEST_F(DisplayChangeWin, ADpiChangeMakesEveryPictureAgain) {
  LockScreen(true, true);
  ASSERT_TRUE(LockState.IsLocked);
  auto before = Generations();
  App::Forms.Lock->KeepOnTopTick();
  EXPECT_EQ(Generations(), before) << "a tick with no change made pictures again";

  SendDpiChanged(Cover().hwnd(), 144);
  const auto afterLocked = Generations();
  for (int slot : {kSlotBackground, kSlotPanel, kSlotBlueRing, kSlotRedRing, kSlotAlarmRed, kSlotSmallBlueRing})
    EXPECT_NE(afterLocked[slot], before[slot]) << "slot " << slot << " was not made again while locked";
  EXPECT_TRUE(IsWindowVisible(Cover().hwnd()));
  EXPECT_TRUE(IsWindowVisible(Pattern().hwnd()));
  EXPECT_TRUE(Pattern().PanelShown()) << "the panel is laid out again";
  EXPECT_TRUE(FitsPrimaryScreen(Cover().hwnd())) << "the suggested rectangle is not the lock's";
  EXPECT_TRUE(FitsPrimaryScreen(Pattern().hwnd()));

  LockScreen(false, false);
  before = Generations();
  SendDpiChanged(Cover().hwnd(), 120);
  EXPECT_EQ(Generations()[kSlotBlueRing], before[kSlotBlueRing]) << "unlocked: nothing is drawn until the next lock";
  LockScreen(true, true);
  EXPECT_NE(Generations()[kSlotBlueRing], before[kSlotBlueRing]) << "the next lock made the pictures again";
}

namespace {

// The window the watch tells: counts the WM_DISPLAYCHANGE it receives (the
// waits pump messages, so the message is seen by the window, not peeked for).
int displayChangesTold = 0;
LRESULT CALLBACK CountDisplayChanges(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DISPLAYCHANGE) ++displayChangesTold;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

// A layout other than the one the lock fits: the black window covers the
// whole virtual screen at once and the program's window is told; once the
// lock reports the screens fitted, it goes, and it ends with the watch.
TEST(DisplayChangeCover, CoversAChangedScreenUntilTheLockFitsIt) {
  HWND notify = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(notify);
  SetWindowLongPtrW(notify, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountDisplayChanges));
  displayChangesTold = 0;
  const DisplayLayout now = CurrentDisplayLayout();
  DisplayLayout stale = now;
  stale.primaryWidth += 100;
  stale.virtualWidth += 100;
  {
    DisplayChangeCover watch;
    watch.Start(notify, now);
    ASSERT_TRUE(e2e::WaitFor([&] { return watch.Window() != nullptr; }, 2000));
    HWND black = watch.Window();
    e2e::Settle(60);  // several polls of an unchanged screen
    EXPECT_FALSE(IsWindowVisible(black)) << "shown while the screens are as fitted";

    watch.Fitted(stale);
    EXPECT_TRUE(e2e::WaitFor([] { return displayChangesTold > 0; }, 2000)) << "the program's window was not told";
    EXPECT_TRUE(IsWindowVisible(black));
    RECT r{};
    GetWindowRect(black, &r);
    EXPECT_EQ(r.left, now.virtualLeft);
    EXPECT_EQ(r.top, now.virtualTop);
    EXPECT_EQ(r.right - r.left, now.virtualWidth);
    EXPECT_EQ(r.bottom - r.top, now.virtualHeight);
    EXPECT_TRUE(GetWindowLongW(black, GWL_EXSTYLE) & WS_EX_TOPMOST);

    watch.Fitted(now);
    EXPECT_TRUE(e2e::WaitFor([&] { return !IsWindowVisible(black); }, 2000)) << "still black after the fit";
    watch.Stop();
    EXPECT_FALSE(IsWindow(black)) << "the black window outlived its watch";
    EXPECT_EQ(watch.Window(), nullptr);
  }
  DestroyWindow(notify);
}
