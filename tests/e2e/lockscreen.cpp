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

GridLayout ScreenGrid() {
  GridLayout grid;
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  ComputeGridLayout(grid, 0, w, h);
  return grid;
}

bool IsBlue(COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 110; }
bool IsRed(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; }
bool IsWhite(COLORREF c) { return GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240; }
// A resting dot: pale grey over the dark panel.
bool IsRestingDot(COLORREF c) {
  return GetRValue(c) > 140 && GetRValue(c) < 230 && std::abs(GetRValue(c) - GetGValue(c)) < 12 &&
         std::abs(GetGValue(c) - GetBValue(c)) < 12;
}

// Moves the pointer in small steps with short pauses, as a hand would.
void MoveThrough(POINT from, POINT to) {
  const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) / 8 + 1;
  for (int s = 1; s <= steps; ++s) {
    MouseMoveTo(from.x + (to.x - from.x) * s / steps, from.y + (to.y - from.y) * s / steps);
    Sleep(10);
  }
}

// Presses on the first dot, drags through the others; the button stays down.
void DragThrough(const GridLayout& grid, const std::vector<int>& dots) {
  auto centre = [&](int k) { return POINT{grid.LockDots[k].CenterX, grid.LockDots[k].CenterY}; };
  // The pointer rests on the first dot before the press: a late move from
  // where it was must not reach the window in the middle of the drag.
  const POINT first = centre(dots[0]);
  MouseMoveTo(first.x, first.y);
  WaitFor([&] {
    POINT p{};
    GetCursorPos(&p);
    return p.x == first.x && p.y == first.y;
  }, 2000);
  Sleep(300);
  MouseDown(centre(dots[0]).x, centre(dots[0]).y);
  Sleep(30);
  for (std::size_t i = 1; i < dots.size(); ++i) MoveThrough(centre(dots[i - 1]), centre(dots[i]));
}

class LockScreenE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    KillAll(kPadlumeExe);
    SetAppValue(L"FirstRun", std::nullopt);
    Configure(0);
  }
  void TearDown() override { KillAll(kPadlumeExe); }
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
  const GridLayout grid = ScreenGrid();
  const DotLayout &one = grid.LockDots[1], &two = grid.LockDots[2], &three = grid.LockDots[3];
  const int between = (one.CenterX + two.CenterX) / 2;

  FocusWindow focus;
  PressWinKey('A');
  // The opening blinds: the cover appears band by band.
  if (WaitFor([&] { HWND c = CoverWindow(padlume.Pid()); return c && IsWindowVisible(c); }, 10000)) {
    Sleep(250);
    SaveScreenshot(L"e2e_lockscreen_blinds.png");
  }
  ASSERT_TRUE(WaitLocked(padlume.Pid(), 20000));
  ASSERT_TRUE(WaitFor([&] { return IsRestingDot(ScreenPixel(grid.LockDots[5].CenterX, grid.LockDots[5].CenterY)); },
                      10000))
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
  EXPECT_TRUE(LooksLocked(padlume.Pid()));

  // The right pattern (the default 7, 4, 1, 5, 9, 6, 3) unlocks.
  DragThrough(grid, {7, 4, 1, 5, 9, 6, 3});
  MouseUp(three.CenterX, three.CenterY);
  EXPECT_TRUE(WaitFor([&] { return !LooksLocked(padlume.Pid()); }, 20000));
  EXPECT_TRUE(WaitFor([] { return PolicyValue(L"DisableTaskmgr") == 0; }, 10000));
  EXPECT_TRUE(padlume.Running());
  SaveScreenshot(L"e2e_lockscreen_unlocked.png");
}

TEST_F(LockScreenE2E, FadedOutLockScreenComesBackOnTheNextMouseMove) {
  Configure(2);
  Program padlume = StartPadlume();
  ASSERT_TRUE(padlume.Running());
  const GridLayout grid = ScreenGrid();
  const DotLayout& five = grid.LockDots[5];
  FocusWindow focus;
  PressWinKey('A');
  ASSERT_TRUE(WaitLocked(padlume.Pid(), 20000));
  ASSERT_TRUE(WaitFor([&] { return IsRestingDot(ScreenPixel(five.CenterX, five.CenterY)); }, 10000));
  // Two idle seconds later the pattern window fades out; the cover stays.
  ASSERT_TRUE(WaitFor([&] { return !IsRestingDot(ScreenPixel(five.CenterX, five.CenterY)); }, 10000));
  EXPECT_TRUE(LooksLocked(padlume.Pid()));
  SaveScreenshot(L"e2e_lockscreen_faded.png");
  MouseMoveTo(100, 100);
  Sleep(50);
  MouseMoveTo(120, 110);
  EXPECT_TRUE(WaitFor([&] { return IsRestingDot(ScreenPixel(five.CenterX, five.CenterY)); }, 5000));
  // Drawn at once, the right pattern is seen and unlocks.
  DragThrough(grid, {7, 4, 1, 5, 9, 6, 3});
  EXPECT_TRUE(IsWhite(ScreenPixel(five.CenterX, five.CenterY)));
  MouseUp(grid.LockDots[3].CenterX, grid.LockDots[3].CenterY);
  EXPECT_TRUE(WaitFor([&] { return !LooksLocked(padlume.Pid()); }, 20000));
}

}  // namespace
