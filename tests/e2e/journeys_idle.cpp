// Journey: the user walks away from an unlocked computer. With auto-lock
// after "1分钟" it locks by itself; a minute later, still untouched, the
// pattern window fades out completely; a mouse move brings it back.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/driver/Journey.h"

namespace {

using namespace e2e;

class IdleJourney : public JourneyTest {
 protected:
  ConfigRecord Record() const override {
    ConfigRecord record = DefaultConfig();
    record.AutoLockSeconds = 60;  // the shortest choice, "1分钟"
    record.AutoHideSeconds = 60;
    return record;
  }
};

TEST_F(IdleJourney, LocksAfterAnIdleMinuteAndFadesThePatternWindowAfterAnother) {
  ASSERT_TRUE(StartReady());
  ASSERT_TRUE(IsUnlocked(pid())) << LockSummary(pid());

  // The user's last touch, then nothing.
  desktop().Activate();
  const DWORD lastInput = GetTickCount();

  ASSERT_TRUE(WaitLocked(pid(), 80000)) << "no automatic lock after 80 idle seconds: " << LockSummary(pid());
  const int lockedAfter = static_cast<int>(GetTickCount() - lastInput);
  EXPECT_GE(lockedAfter, 58000) << "locked before the idle minute was over";
  EXPECT_LE(lockedAfter, 66000) << "locked long after the idle minute";
  const DWORD lockedAt = GetTickCount();

  const GridLayout layout = Layout(0);
  const Region panel = PanelRegion(layout);
  const auto coverOnly = ExpectedCover(panel);
  ASSERT_FALSE(coverOnly.empty()) << "could not read the background picture from Padlume.exe";
  ASSERT_TRUE(e2e::WaitFor([&] { return MeanDifference(Capture(panel), coverOnly) > 8.0; }, 5000))
      << "no pattern panel on the lock screen";
  const auto resting = Capture(panel);
  EXPECT_TRUE(desktop().ShellHidden()) << desktop().ShellSummary();

  // A minute after the lock the pattern window fades out to nothing: only the cover shows.
  ASSERT_TRUE(e2e::WaitFor([&] { return MeanDifference(Capture(panel), coverOnly) < 6.0; }, 80000, 100))
      << "the pattern window did not fade out (panel differs from the bare cover by "
      << MeanDifference(Capture(panel), coverOnly) << ")";
  const int fadedAfter = static_cast<int>(GetTickCount() - lockedAt);
  EXPECT_GE(fadedAfter, 55000) << "faded before a minute without input";
  EXPECT_LE(fadedAfter, 66000) << "faded long after a minute without input";
  // Nobody touches anything: it stays faded out.
  EXPECT_FALSE(e2e::WaitFor([&] { return MeanDifference(Capture(panel), coverOnly) > 20.0; }, 2000, 50))
      << "the pattern window came back by itself right after fading out, without any input";
  EXPECT_TRUE(IsLocked(pid())) << LockSummary(pid());
  EXPECT_TRUE(e2e::SaveDisplayScreenshot(L"journey_faded.png"));

  // A mouse move brings the pattern window back as it was.
  e2e::MouseMoveTo(ScreenWidth() / 4, ScreenHeight() / 4);
  e2e::Settle(50);
  e2e::MouseMoveTo(ScreenWidth() / 4 + 30, ScreenHeight() / 4 + 20);
  EXPECT_TRUE(e2e::WaitFor([&] { return MeanDifference(Capture(panel), resting) < 3.0; }, 5000))
      << "the pattern window did not come back after a mouse move";
  EXPECT_TRUE(e2e::SaveDisplayScreenshot(L"journey_back_after_move.png"));

  // And the user unlocks.
  const auto path = LockPath(layout, kDefaultPattern);
  DrawPattern(path);
  ASSERT_TRUE(WaitUnlocked(pid(), 15000)) << LockSummary(pid());
  EXPECT_TRUE(e2e::WaitFor([&] { return AllPoliciesAre(0); }, 3000)) << PolicySummary();
  EXPECT_TRUE(e2e::WaitFor([&] { return desktop().ShellShown(); }, 3000)) << desktop().ShellSummary();
}

}  // namespace
