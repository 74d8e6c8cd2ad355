#pragma once
// What a lock keeps of the wrong patterns drawn on it, from the lock to the
// unlock: how many, when the last one came, whether the alert went off, and
// the pattern window's alarm state (the count towards the alert, a running
// siren). The program keeps it in the guard's shared state as it changes, so
// that a program the guard starts to relock goes on where the ended one
// stood; after the unlock the owner is told.
#include <cstdint>
#include <optional>
#include <string>

#include "core/rules/ConfigRecord.h"

struct AttemptLog {
  int32_t WrongCount = 0;     // wrong patterns drawn since the lock began
  int64_t LastWrongTime = 0;  // when the last one was judged: seconds since 1970-01-01 UTC; 0 unknown
  bool AlarmRaised = false;   // an alert went off
  int32_t FailCount = 0;      // the pattern window's count towards the alert
  int32_t AlarmSeconds = 0;   // the running siren's length; 0: no siren runs
  int32_t AlarmElapsed = 0;   // its seconds gone
  bool operator==(const AttemptLog& o) const {
    return WrongCount == o.WrongCount && LastWrongTime == o.LastWrongTime && AlarmRaised == o.AlarmRaised &&
           FailCount == o.FailCount && AlarmSeconds == o.AlarmSeconds && AlarmElapsed == o.AlarmElapsed;
  }
  bool operator!=(const AttemptLog& o) const { return !(*this == o); }
};

// The longest siren (alert mode 3).
constexpr int32_t kLongestSirenSeconds = 180;

// One more wrong pattern, judged at `now` (seconds since 1970, UTC).
void CountWrongPattern(AttemptLog& log, int64_t now);

// The log a relocked program goes on with, from what the shared state kept,
// for a lock with `config` (the record the lock was locked with). Values no
// lock makes are made safe, never in the intruder's favour: counts below 0
// are 0 and the total is at least the count towards the alert; that count
// stays as it was while the alert is on (at or past the threshold, the alert
// is raised anew) and is 0 while it is off; a siren is at most the longest
// one, its seconds gone within it (none left: no siren); a siren running or
// the count past the threshold means the alert went off.
AttemptLog RestoredAttemptLog(const AttemptLog& kept, const ConfigRecord& config);

// A local time to the minute.
struct LocalMinute {
  int32_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0;
};

// What the owner is told after the unlock (the tray icon's balloon), or empty
// when no wrong pattern was drawn: "锁定期间有 3 次错误的解锁尝试，最近一次在
// 14:05，已触发报警。" ("未触发报警" without an alert). The last attempt's time
// carries its date when it was on another day than `now` ("12月31日 23:59",
// with the year when that differs too) and is left out when unknown.
std::wstring AttemptsNotice(const AttemptLog& log, const std::optional<LocalMinute>& lastWrong, const LocalMinute& now);
