// Journey: someone at the locked computer tries three wrong patterns. With
// the default settings (three tries, "鸣笛报警1分钟") the siren screen flashes
// and counts down a minute, ignores every drawing meanwhile, and the lock
// still holds afterwards until the owner draws the right pattern; then the
// tray icon tells the owner of the three wrong patterns and the alarm.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/driver/Journey.h"

namespace {

using namespace e2e;

const std::vector<std::vector<int>> kWrongPatterns = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9, 6}};

class SirenJourney : public JourneyTest {};

// Draws a pattern and waits until its red check has passed.
void DrawAndWaitForCheck(const GridLayout& layout, const std::vector<int>& dots) {
  const auto path = LockPath(layout, dots);
  DrawPattern(path);
  const POINT onLine = LockMidpoint(layout, dots[0], dots[1]);
  e2e::WaitFor([&] { return IsPatternRed(e2e::ScreenPixel(onLine.x, onLine.y)); }, 650, 5);
  // The check derives the pattern's key meanwhile: on a busy machine longer than the 700 ms.
  e2e::WaitFor([&] { return !IsPatternRed(e2e::ScreenPixel(onLine.x, onLine.y)); }, 20000);
}

TEST_F(SirenJourney, ThirdWrongPatternSoundsTheSirenForAMinuteAndTheLockHolds) {
  // The siren's sound comes from the program itself, never from a file in the
  // temporary folder that another program could delete or replace.
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring soundFile = std::wstring(temp) + L"alarm.wav";
  DeleteFileW(soundFile.c_str());
  ASSERT_TRUE(StartReady());
  ASSERT_TRUE(LockWithHotkey());
  const GridLayout layout = Layout(0);

  // Two wrong patterns: wiped, nothing else happens.
  for (int i = 0; i < 2; ++i) {
    DrawAndWaitForCheck(layout, kWrongPatterns[static_cast<std::size_t>(i)]);
    e2e::Settle(1500);  // past the moment a siren would have started
    EXPECT_EQ(AlarmPictureShown(layout), AlarmPicture::None) << "alarm after " << i + 1 << " wrong pattern(s)";
    EXPECT_TRUE(IsLocked(pid()));
  }

  // The third: the intrusion screen with its flashing lamp.
  SYSTEMTIME lastWrongFrom{}, lastWrongTo{};
  GetLocalTime(&lastWrongFrom);
  DrawAndWaitForCheck(layout, kWrongPatterns[2]);
  GetLocalTime(&lastWrongTo);
  ASSERT_TRUE(e2e::WaitFor([&] { return AlarmPictureShown(layout) != AlarmPicture::None; }, 5000))
      << "no intrusion screen after the third wrong pattern";
  const DWORD sirenStart = GetTickCount();
  EXPECT_EQ(GetFileAttributesW(soundFile.c_str()), INVALID_FILE_ATTRIBUTES) << "the siren's sound was written out";
  e2e::Settle(100);
  EXPECT_TRUE(e2e::SaveDisplayScreenshot(L"journey_alarm.png"));

  // The lamp alternates between red and blue.
  bool sawRed = false, sawBlue = false;
  e2e::WaitFor(
      [&] {
        const AlarmPicture shown = AlarmPictureShown(layout);
        sawRed = sawRed || shown == AlarmPicture::Red;
        sawBlue = sawBlue || shown == AlarmPicture::Blue;
        return sawRed && sawBlue;
      },
      3000, 30);
  EXPECT_TRUE(sawRed && sawBlue) << "the alarm picture does not alternate (red seen: " << sawRed
                                 << ", blue seen: " << sawBlue << ")";

  // The countdown line changes from one second to the next.
  const Region countdown = CountdownRegion();
  const auto before = Capture(countdown);
  EXPECT_GT(MeanDifference(before, ExpectedCover(countdown)), 3.0) << "no countdown line under the picture";
  EXPECT_TRUE(e2e::WaitFor([&] { return MeanDifference(Capture(countdown), before) > 0.5; }, 2500))
      << "the countdown does not count";

  // Drawing the right pattern during the siren does nothing.
  const auto right = LockPath(layout, kDefaultPattern);
  PressAndDrag(right, Pace::Steady);
  const POINT onLine = LockMidpoint(layout, 7, 4);
  EXPECT_FALSE(IsPatternBlue(e2e::ScreenPixel(onLine.x, onLine.y))) << "a pattern was drawn during the siren";
  Release(right);
  e2e::Settle(1500);
  EXPECT_TRUE(IsLocked(pid())) << "the siren let a pattern through: " << LockSummary(pid());
  EXPECT_NE(AlarmPictureShown(layout), AlarmPicture::None) << "the siren stopped when a pattern was drawn";

  // The siren runs its minute, then the resting lock screen returns.
  ASSERT_TRUE(e2e::WaitFor([&] { return AlarmPictureShown(layout) == AlarmPicture::None; }, 75000, 100))
      << "the siren did not end";
  const int sirenMs = static_cast<int>(GetTickCount() - sirenStart);
  EXPECT_GE(sirenMs, 55000) << "the siren was shorter than a minute";
  EXPECT_LE(sirenMs, 66000) << "the siren was longer than a minute";
  e2e::Settle(500);
  EXPECT_TRUE(IsLocked(pid())) << "the lock did not hold after the siren: " << LockSummary(pid());
  const Region panel = PanelRegion(layout);
  EXPECT_GT(MeanDifference(Capture(panel), ExpectedCover(panel)), 8.0) << "no pattern panel after the siren";
  EXPECT_TRUE(e2e::SaveDisplayScreenshot(L"journey_after_alarm.png"));

  // The owner draws the right pattern: unlocked, nothing left behind, and a
  // balloon from the tray icon tells of the wrong patterns and the alarm.
  const auto path = LockPath(layout, kDefaultPattern);
  DrawPattern(path);
  ASSERT_TRUE(WaitUnlocked(pid(), 15000)) << "the right pattern did not open the lock: " << LockSummary(pid());
  EXPECT_TRUE(e2e::WaitFor([&] { return AllPoliciesAre(0); }, 3000)) << PolicySummary();
  EXPECT_TRUE(e2e::WaitFor([&] { return desktop().ShellShown(); }, 3000)) << desktop().ShellSummary();
  EXPECT_FALSE(e2e::FindMessageBox(pid()));
  const auto notice = WaitTrayBalloon(L"锁定期间", 10000);
  ASSERT_TRUE(notice) << "no balloon after the unlock";
  EXPECT_TRUE(IsAttemptsNotice(*notice, 3, true, lastWrongFrom, lastWrongTo)) << Utf8(*notice);
  EXPECT_TRUE(e2e::SaveDisplayScreenshot(L"journey_attempts_notice.png"));

  // The next lock takes the notice away: nothing of it stays over the lock screen.
  ASSERT_TRUE(LockWithHotkey());
  EXPECT_TRUE(e2e::WaitFor([] { return !WaitTrayBalloon(L"锁定期间", 0); }, 3000)) << "the notice stayed up";
}

}  // namespace
