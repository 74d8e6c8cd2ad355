// Journey: the user works, presses Win+A and leaves; back at the desk a wrong
// pattern turns red and is wiped, the right one opens the screen. Real
// keyboard and mouse input; the screens the user meets are saved as PNG.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/driver/Journey.h"

namespace {

using namespace e2e;

const std::vector<int> kWrongPattern = {1, 2, 3, 6};

class LockJourney : public JourneyTest {};

TEST_F(LockJourney, WinALocksWithBlindsAWrongPatternIsWipedTheRightOneUnlocks) {
  ASSERT_TRUE(desktop().ShellShown()) << desktop().ShellSummary();
  ASSERT_TRUE(StartReady());
  ASSERT_FALSE(e2e::FindMessageBox(pid())) << "unexpected message at start: " << Utf8(e2e::FindMessageBox(pid()).text);
  ASSERT_TRUE(IsUnlocked(pid())) << LockSummary(pid());
  EXPECT_TRUE(AllPoliciesAre(0)) << PolicySummary();

  // Win+A: the picture sweeps in as ten blinds, each band from its left edge.
  PressLockHotkey(desktop());
  const BandWatch opening = WatchBand([](COLORREF c) { return !IsDesktopGreen(c); }, 8000);
  ASSERT_TRUE(opening.leftChanged && opening.rightChanged) << "the cover never came over the desktop";
  EXPECT_TRUE(opening.sawHalf) << "no blinds: the band's left edge changed at " << opening.leftMs
                               << " ms, its right part at " << opening.rightMs << " ms";
  EXPECT_GE(opening.rightMs - opening.leftMs, 150) << "the band filled at once, not as a blind";
  ASSERT_TRUE(WaitLocked(pid(), 10000)) << LockSummary(pid());
  e2e::Settle(400);

  const GridLayout layout = Layout(0);
  // The resting lock screen: the background picture, the panel of dots on it.
  const Region corner{20, ScreenHeight() - 220, 200, 200};
  const auto expectedCorner = ExpectedCover(corner);
  ASSERT_FALSE(expectedCorner.empty()) << "could not read the background picture from Padlume.exe";
  EXPECT_LT(MeanDifference(Capture(corner), expectedCorner), 10.0) << "the cover does not show the background picture";
  const Region panel = PanelRegion(layout);
  EXPECT_GT(MeanDifference(Capture(panel), ExpectedCover(panel)), 8.0) << "no pattern panel on the lock screen";
  EXPECT_TRUE(e2e::SaveDisplayScreenshot(L"journey_lock_resting.png"));

  // What the lock leaves on the system while it holds.
  EXPECT_TRUE(desktop().ShellHidden()) << desktop().ShellSummary();
  EXPECT_EQ(PolicyValue(L"DisableTaskmgr"), 1) << PolicySummary();
  EXPECT_EQ(PolicyValue(L"HideFastUserSwitching"), 1) << PolicySummary();
  EXPECT_EQ(PolicyValue(L"NoClose"), 0) << "NoClose is never set by a lock: " << PolicySummary();
  EXPECT_EQ(PolicyValue(L"NoLogoff"), 1) << PolicySummary();
  EXPECT_EQ(GetForegroundWindow(), e2e::PatternWindow(pid())) << "the pattern window does not have the focus";

  // A wrong pattern: blue while drawn, red when released, then wiped.
  const auto wrong = LockPath(layout, kWrongPattern);
  const POINT onLine = LockMidpoint(layout, 1, 2);
  PressAndDrag(wrong);
  EXPECT_TRUE(e2e::WaitFor([&] { return IsPatternBlue(e2e::ScreenPixel(onLine.x, onLine.y)); }, 2000))
      << "the line being drawn is " << Describe(e2e::ScreenPixel(onLine.x, onLine.y)) << ", not blue";
  EXPECT_TRUE(e2e::SaveDisplayScreenshot(L"journey_drawing.png"));
  Release(wrong);
  EXPECT_TRUE(e2e::WaitFor([&] { return IsPatternRed(e2e::ScreenPixel(onLine.x, onLine.y)); }, 650, 5))
      << "the released pattern is " << Describe(e2e::ScreenPixel(onLine.x, onLine.y)) << ", not red";
  EXPECT_TRUE(e2e::SaveDisplayScreenshot(L"journey_red_check.png"));
  EXPECT_TRUE(e2e::WaitFor(
      [&] {
        const COLORREF c = e2e::ScreenPixel(onLine.x, onLine.y);
        return !IsPatternRed(c) && !IsPatternBlue(c);
      },
      20000))  // the check derives the pattern's key meanwhile
      << "the wrong pattern was not wiped";
  e2e::Settle(300);
  EXPECT_TRUE(IsLocked(pid())) << "a wrong pattern opened the lock: " << LockSummary(pid());
  EXPECT_FALSE(e2e::FindMessageBox(pid()));

  // The right pattern: red for a moment, then the picture leaves as blinds.
  const auto right = LockPath(layout, kDefaultPattern);
  DrawPattern(right);
  const POINT onRightLine = LockMidpoint(layout, 7, 4);
  EXPECT_TRUE(e2e::WaitFor([&] { return IsPatternRed(e2e::ScreenPixel(onRightLine.x, onRightLine.y)); }, 650, 5));
  const BandWatch closing = WatchBand(IsDesktopGreen, 10000);
  ASSERT_TRUE(closing.leftChanged && closing.rightChanged) << "the desktop did not come back";
  EXPECT_TRUE(closing.sawHalf) << "no closing blinds: left at " << closing.leftMs << " ms, right at " << closing.rightMs
                               << " ms";
  EXPECT_GE(closing.rightMs - closing.leftMs, 150) << "the band cleared at once, not as a blind";
  ASSERT_TRUE(WaitUnlocked(pid(), 10000)) << LockSummary(pid());

  // Everything the lock changed is back.
  EXPECT_TRUE(e2e::WaitFor([&] { return AllPoliciesAre(0); }, 3000)) << PolicySummary();
  EXPECT_TRUE(e2e::WaitFor([&] { return desktop().ShellShown(); }, 3000)) << desktop().ShellSummary();
  EXPECT_TRUE(padlume_.Running());
  EXPECT_FALSE(e2e::FindMessageBox(pid()));
}

}  // namespace
