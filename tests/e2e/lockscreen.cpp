// The lock screen of the real program: Win+A locks with the opening blinds,
// a drag draws blue lines and rings, Esc clears it, a wrong pattern shows red
// before it is cleared, the right one unlocks with the closing blinds.
// Screenshots of each state go to the screenshots folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/rules/ConfigRecord.h"
#include "lockscreen/rules/GridModel.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/PadlumeApp.h"

using namespace e2e;

namespace {

bool IsBlue(COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 110; }
bool IsRed(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; }
bool IsWhite(COLORREF c) { return GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240; }
// A resting dot: pale grey over the dark panel.
bool IsRestingDot(COLORREF c) {
  return GetRValue(c) > 140 && GetRValue(c) < 230 && std::abs(GetRValue(c) - GetGValue(c)) < 12 &&
         std::abs(GetGValue(c) - GetBValue(c)) < 12;
}

// Presses on the first dot, drags through the others; the button stays down.
void DragThrough(const GridLayout& grid, const std::vector<int>& dots) { PressAndDrag(LockPath(grid, dots)); }

class LockScreenE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PrepareMachine());
    Configure(0);
  }
  void TearDown() override { CleanUpMachine(); }
  static void Configure(int32_t autoHideSeconds) {
    ConfigRecord config = QuietConfig();
    config.Effects = -1;  // the blinds when locking and unlocking
    config.AlertThreshold = 0;
    config.AutoHideSeconds = autoHideSeconds;
    ASSERT_TRUE(WriteConfig(config));
  }
};

TEST_F(LockScreenE2E, LockDragEscWrongPatternAndUnlock) {
  Program padlume = StartPadlume();
  ASSERT_TRUE(padlume.Running());
  const GridLayout grid = Layout(0);
  const DotLayout &one = grid.LockDots[1], &two = grid.LockDots[2], &three = grid.LockDots[3];
  const int between = (one.CenterX + two.CenterX) / 2;

  FocusWindow focus;
  PressWinKey('A');
  // The opening blinds: the cover appears band by band.
  if (WaitFor(
          [&] {
            HWND c = CoverWindow(padlume.Pid());
            return c && IsWindowVisible(c);
          },
          10000)) {
    Sleep(250);
    SaveScreenshot(L"e2e_lockscreen_blinds.png");
  }
  ASSERT_TRUE(WaitLocked(padlume.Pid(), 20000)) << LockSummary(padlume.Pid());
  ASSERT_TRUE(
      WaitFor([&] { return IsRestingDot(ScreenPixel(grid.LockDots[5].CenterX, grid.LockDots[5].CenterY)); }, 10000))
      << "the panel's dots on the screen";
  EXPECT_TRUE(SaveScreenshot(L"e2e_lockscreen_resting.png"));

  // A drag in progress: blue lines between the rings, white discs on the dots.
  DragThrough(grid, {1, 2, 3});
  EXPECT_TRUE(WaitFor([&] { return IsBlue(ScreenPixel(between, one.CenterY)); }, 5000));
  EXPECT_TRUE(WaitFor([&] { return IsBlue(ScreenPixel(three.CenterX, three.RingTop)); }, 3000));
  EXPECT_TRUE(IsWhite(ScreenPixel(two.CenterX, two.CenterY)));
  EXPECT_TRUE(SaveScreenshot(L"e2e_lockscreen_drag.png"));

  // Esc cancels the drag: the pattern goes, the release checks nothing.
  KeyChord({VK_ESCAPE});
  EXPECT_TRUE(WaitFor([&] { return IsRestingDot(ScreenPixel(two.CenterX, two.CenterY)); }, 5000));
  MouseUp(three.CenterX, three.CenterY);
  Sleep(100);

  // A wrong pattern: red while it is checked, then the resting picture again.
  DragThrough(grid, {1, 2, 3, 6});
  ASSERT_TRUE(WaitFor([&] { return IsBlue(ScreenPixel(between, one.CenterY)); }, 5000));
  MouseUp(grid.LockDots[6].CenterX, grid.LockDots[6].CenterY);
  EXPECT_TRUE(WaitFor([&] { return IsRed(ScreenPixel(between, one.CenterY)); }, 3000, 5));
  EXPECT_TRUE(SaveScreenshot(L"e2e_lockscreen_check.png"));
  EXPECT_TRUE(WaitFor([&] { return IsRestingDot(ScreenPixel(two.CenterX, two.CenterY)); }, 5000));
  EXPECT_TRUE(IsLocked(padlume.Pid()));

  // The right pattern (the default 7, 4, 1, 5, 9, 6, 3) unlocks.
  DragThrough(grid, kDefaultPattern);
  MouseUp(three.CenterX, three.CenterY);
  EXPECT_TRUE(WaitUnlocked(padlume.Pid(), 20000)) << LockSummary(padlume.Pid());
  EXPECT_TRUE(WaitFor([] { return PolicyValue(L"DisableTaskmgr") == 0; }, 10000));
  EXPECT_TRUE(padlume.Running());
  SaveScreenshot(L"e2e_lockscreen_unlocked.png");
}

TEST_F(LockScreenE2E, FadedOutLockScreenComesBackOnTheNextMouseMove) {
  Configure(2);
  Program padlume = StartPadlume();
  ASSERT_TRUE(padlume.Running());
  const GridLayout grid = Layout(0);
  const DotLayout& five = grid.LockDots[5];
  FocusWindow focus;
  PressWinKey('A');
  ASSERT_TRUE(WaitLocked(padlume.Pid(), 20000)) << LockSummary(padlume.Pid());
  ASSERT_TRUE(WaitFor([&] { return IsRestingDot(ScreenPixel(five.CenterX, five.CenterY)); }, 10000));
  // Two idle seconds later the pattern window fades out; the cover stays.
  ASSERT_TRUE(WaitFor([&] { return !IsRestingDot(ScreenPixel(five.CenterX, five.CenterY)); }, 10000));
  EXPECT_TRUE(IsLocked(padlume.Pid()));
  SaveScreenshot(L"e2e_lockscreen_faded.png");
  MouseMoveTo(100, 100);
  Sleep(50);
  MouseMoveTo(120, 110);
  EXPECT_TRUE(WaitFor([&] { return IsRestingDot(ScreenPixel(five.CenterX, five.CenterY)); }, 5000));
  // Drawn at once, the right pattern is seen and unlocks.
  DragThrough(grid, kDefaultPattern);
  EXPECT_TRUE(IsWhite(ScreenPixel(five.CenterX, five.CenterY)));
  MouseUp(grid.LockDots[3].CenterX, grid.LockDots[3].CenterY);
  EXPECT_TRUE(WaitUnlocked(padlume.Pid(), 20000)) << LockSummary(padlume.Pid());
}

}  // namespace
