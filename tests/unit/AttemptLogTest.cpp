/*
 * Tests the attempt-log rules: RestoredAttemptLog repairs a kept log against the alert settings,
 * CountWrongPattern counts a wrong pattern and stamps its time, and AttemptsNotice turns a log
 * into the notice shown after unlocking. The repair table feeds each kept log through
 * RestoredAttemptLog, compares it with the expected log, then repairs the result again. Describe
 * exists only so a failed comparison prints every field.
 */
#include "lockscreen/rules/AttemptLog.h"

#include <gtest/gtest.h>

#include <climits>

#include "lockscreen/rules/AlarmRules.h"

namespace {

// Only the threshold and the mode are set. The repair reads them to judge the count towards the
// alert; with mode 0, that count is dropped to zero.
ConfigRecord Alert(int32_t threshold, int32_t mode) {
  ConfigRecord c;
  c.AlertThreshold = threshold;
  c.AlertMode = mode;
  return c;
}

// Arguments follow the field order, so each table row reads as total, last time, raised, count
// towards the alert, siren length and seconds gone.
AttemptLog Log(int32_t wrong, int64_t last, bool raised, int32_t fail, int32_t seconds, int32_t elapsed) {
  AttemptLog log;
  log.WrongCount = wrong;
  log.LastWrongTime = last;
  log.AlarmRaised = raised;
  log.FailCount = fail;
  log.AlarmSeconds = seconds;
  log.AlarmElapsed = elapsed;
  return log;
}

std::string Describe(const AttemptLog& l) {
  return "wrong " + std::to_string(l.WrongCount) + " last " + std::to_string(l.LastWrongTime) + " raised " +
         std::to_string(l.AlarmRaised) + " fail " + std::to_string(l.FailCount) + " siren " +
         std::to_string(l.AlarmSeconds) + "/" + std::to_string(l.AlarmElapsed);
}

}  // namespace

TEST(RestoredAttemptLog, WhatALockKeepsComesBackAndDamageIsMadeSafe) {
  // The time is a fixed positive stamp. The cases only test it against a negative value and
  // against a zero count.
  const int64_t t = 1765000000;
  const struct {
    const char* label;
    AttemptLog kept;
    ConfigRecord config;
    AttemptLog restored;
  } cases[] = {
      {"nothing yet", Log(0, 0, false, 0, 0, 0), Alert(3, 1), Log(0, 0, false, 0, 0, 0)},
      {"two wrong, counting on", Log(2, t, false, 2, 0, 0), Alert(3, 1), Log(2, t, false, 2, 0, 0)},
      {"a siren with 41 s left", Log(3, t, true, 0, 60, 19), Alert(3, 1), Log(3, t, true, 0, 60, 19)},
      {"the longest siren", Log(6, t, true, 0, 180, 179), Alert(3, 3), Log(6, t, true, 0, 180, 179)},
      {"after the siren, counting again", Log(4, t, true, 1, 0, 0), Alert(3, 1), Log(4, t, true, 1, 0, 0)},
      {"the alert due but not yet raised stays due", Log(3, t, false, 3, 0, 0), Alert(3, 4), Log(3, t, false, 3, 0, 0)},
      {"wrong patterns with the alert off", Log(5, t, false, 0, 0, 0), Alert(0, 1), Log(5, t, false, 0, 0, 0)},
      // Damage.
      {"negative counts", Log(-4, t, false, -2, 0, 0), Alert(3, 1), Log(0, 0, false, 0, 0, 0)},
      {"a count towards the alert while it is off", Log(2, t, false, 2, 0, 0), Alert(3, 0), Log(2, t, false, 0, 0, 0)},
      {"the total below the count towards the alert", Log(1, t, false, 2, 0, 0), Alert(3, 1),
       Log(2, t, false, 2, 0, 0)},
      {"far past the threshold: due", Log(9, t, false, 1000, 0, 0), Alert(3, 1), Log(1000, t, false, 1000, 0, 0)},
      {"a siren longer than any", Log(3, t, true, 0, 100000, 10), Alert(3, 1), Log(3, t, true, 0, 180, 10)},
      {"a siren with negative seconds gone runs whole", Log(3, t, true, 0, 60, -5), Alert(3, 1),
       Log(3, t, true, 0, 60, 0)},
      {"a siren past its end is over", Log(3, t, true, 0, 60, 60), Alert(3, 1), Log(3, t, true, 0, 0, 0)},
      {"a negative siren is none", Log(3, t, true, 0, -60, 0), Alert(3, 1), Log(3, t, true, 0, 0, 0)},
      {"a siren means the alert went off", Log(3, t, false, 0, 60, 1), Alert(3, 1), Log(3, t, true, 0, 60, 1)},
      {"a siren never leaves the count at the threshold", Log(3, t, true, 3, 60, 1), Alert(3, 1),
       Log(3, t, true, 2, 60, 1)},
      {"a time before 1970", Log(2, -7, false, 2, 0, 0), Alert(3, 1), Log(2, 0, false, 2, 0, 0)},
      {"a time with no wrong pattern", Log(0, t, true, 0, 0, 0), Alert(3, 1), Log(0, 0, true, 0, 0, 0)},
      {"the largest count", Log(INT32_MAX, t, true, 0, 0, 0), Alert(3, 1), Log(INT32_MAX, t, true, 0, 0, 0)},
  };
  // Example of a repair: "far past the threshold" keeps FailCount 1000 and raises WrongCount from
  // 9 to 1000, because the total may never be below the count towards the alert.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const AttemptLog restored = RestoredAttemptLog(c.kept, c.config);
    EXPECT_EQ(restored, c.restored) << Describe(restored);
    // A second restore must leave the repaired log unchanged. Without this, each relock could
    // drift the log further.
    EXPECT_EQ(RestoredAttemptLog(restored, c.config), restored) << "restoring twice changes it";
  }
}

TEST(CountWrongPattern, CountsAndTakesTheTimeWithoutOverflow) {
  AttemptLog log;
  CountWrongPattern(log, 100);
  CountWrongPattern(log, 160);
  EXPECT_EQ(log.WrongCount, 2);
  EXPECT_EQ(log.LastWrongTime, 160);
  // At INT32_MAX the count saturates instead of wrapping, but the time is still updated.
  log.WrongCount = INT32_MAX;
  CountWrongPattern(log, 200);
  EXPECT_EQ(log.WrongCount, INT32_MAX);
  EXPECT_EQ(log.LastWrongTime, 200);
}

TEST(AttemptsNotice, TellsTheCountTheLastTimeAndTheAlarm) {
  // The reference minute for the notice. A time on the same day shows only hh:mm. Another day or
  // month adds month and day, and another year adds the year as well.
  const LocalMinute now{2026, 12, 13, 18, 30};
  const struct {
    const char* label;
    int32_t wrong;
    bool raised;
    std::optional<LocalMinute> last;
    std::wstring text;
  } cases[] = {
      {"none: nothing to tell", 0, false, LocalMinute{2026, 12, 13, 14, 5}, L""},
      {"none, even with an alarm", 0, true, std::nullopt, L""},
      {"the example", 3, true, LocalMinute{2026, 12, 13, 14, 5},
       L"锁定期间有 3 次错误的解锁尝试，最近一次在 14:05，已触发报警。"},
      {"no alarm", 2, false, LocalMinute{2026, 12, 13, 9, 0},
       L"锁定期间有 2 次错误的解锁尝试，最近一次在 09:00，未触发报警。"},
      {"one", 1, false, LocalMinute{2026, 12, 13, 0, 59},
       L"锁定期间有 1 次错误的解锁尝试，最近一次在 00:59，未触发报警。"},
      {"another day", 12, true, LocalMinute{2026, 12, 12, 23, 58},
       L"锁定期间有 12 次错误的解锁尝试，最近一次在 12月12日 23:58，已触发报警。"},
      {"another month", 4, false, LocalMinute{2026, 11, 13, 8, 7},
       L"锁定期间有 4 次错误的解锁尝试，最近一次在 11月13日 08:07，未触发报警。"},
      {"another year", 4, true, LocalMinute{2025, 12, 13, 18, 30},
       L"锁定期间有 4 次错误的解锁尝试，最近一次在 2025年12月13日 18:30，已触发报警。"},
      {"the time unknown", 5, true, std::nullopt, L"锁定期间有 5 次错误的解锁尝试，已触发报警。"},
  };
  // Only the count and the alarm flag are filled; the last time comes in separately, so
  // LastWrongTime plays no part here. A zero count always gives empty text, and a missing time
  // drops the time clause.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    AttemptLog log;
    log.WrongCount = c.wrong;
    log.AlarmRaised = c.raised;
    EXPECT_EQ(AttemptsNotice(log, c.last, now), c.text);
  }
}
