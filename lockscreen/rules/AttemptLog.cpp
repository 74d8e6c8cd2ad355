/*
 * Keeps the tally of wrong unlock attempts across locks. It counts each wrong pattern and brings a
 * kept log back in line with the current configuration. It also writes the notice shown after the
 * unlock. RestoredAttemptLog is what ResumeAlarm expects as its input.
 */
#include "lockscreen/rules/AttemptLog.h"

#include <algorithm>
#include <limits>

#include "core/rules/TextRules.h"

void CountWrongPattern(AttemptLog& log, int64_t now) {
  // The count stops at the largest int32 value instead of overflowing.
  if (log.WrongCount < std::numeric_limits<int32_t>::max()) ++log.WrongCount;
  log.LastWrongTime = now;
}

AttemptLog RestoredAttemptLog(const AttemptLog& kept, const ConfigRecord& config) {
  AttemptLog log;
  // The siren is clamped to 0..kLongestSirenSeconds and its elapsed time to the siren's length. A
  // siren that has run out is dropped: 120 seconds with 130 elapsed become 120 and 120, then both
  // become 0.
  log.AlarmSeconds = std::clamp(kept.AlarmSeconds, 0, kLongestSirenSeconds);
  log.AlarmElapsed = std::clamp(kept.AlarmElapsed, 0, log.AlarmSeconds);
  if (log.AlarmElapsed >= log.AlarmSeconds) log.AlarmSeconds = log.AlarmElapsed = 0;
  const bool counting = config.AlertThreshold > 0 && config.AlertMode > 0;
  // When alerts are off, no count towards one is kept, and a negative count becomes 0.
  log.FailCount = counting ? std::max(kept.FailCount, 0) : 0;
  // The alert that started the siren started the count again.
  if (counting && log.AlarmSeconds > 0 && log.FailCount >= config.AlertThreshold)
    log.FailCount = config.AlertThreshold - 1;
  // The total count is never below the count towards the alert.
  log.WrongCount = std::max(kept.WrongCount, log.FailCount);
  // A time is kept only when there are wrong attempts; a negative time becomes 0.
  log.LastWrongTime = log.WrongCount > 0 ? std::max<int64_t>(kept.LastWrongTime, 0) : 0;
  log.AlarmRaised = kept.AlarmRaised || log.AlarmSeconds > 0;
  return log;
}

namespace {

// Pads the values 0..9 with a leading zero (7 gives "07"); other values are left as they are.
std::wstring TwoDigits(int32_t value) { return (value >= 0 && value < 10 ? L"0" : L"") + DecimalText(value); }

std::wstring MinuteText(const LocalMinute& at, const LocalMinute& now) {
  std::wstring text;
  // The year is written only when it differs from now, and the month and day only when the date
  // differs; the time is always written.
  if (at.Year != now.Year) text += DecimalText(at.Year) + L"年";
  if (at.Year != now.Year || at.Month != now.Month || at.Day != now.Day)
    text += DecimalText(at.Month) + L"月" + DecimalText(at.Day) + L"日 ";
  return text + TwoDigits(at.Hour) + L":" + TwoDigits(at.Minute);
}

}  // namespace

std::wstring AttemptsNotice(const AttemptLog& log, const std::optional<LocalMinute>& lastWrong,
                            const LocalMinute& now) {
  // With no wrong attempts there is no notice, only an empty string.
  if (log.WrongCount <= 0) return L"";
  std::wstring text = L"锁定期间有 " + DecimalText(log.WrongCount) + L" 次错误的解锁尝试，";
  // The time of the last attempt appears only when one is given.
  if (lastWrong) text += L"最近一次在 " + MinuteText(*lastWrong, now) + L"，";
  return text + (log.AlarmRaised ? L"已触发报警。" : L"未触发报警。");
}
