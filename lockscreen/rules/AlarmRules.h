#pragma once
// The unlock check, the counting of wrong patterns and the alert they raise:
// a siren with a countdown (modes 1-3), the Windows lock (4) or an immediate
// shutdown (5). The windows, the sound, the clock and the power actions are
// reached through AlarmDriver.
#include <cstdint>
#include <string>
#include <vector>

#include "core/rules/ConfigRecord.h"
#include "core/rules/LockState.h"
#include "lockscreen/rules/AttemptLog.h"

// The pattern window's alarm fields, by reference.
struct AlarmFields {
  int32_t& FailCount;     // wrong patterns since the last right one or the last alert
  int32_t& AlarmSeconds;  // length of the running siren
  int32_t& AlarmElapsed;  // its seconds gone
  bool& AlarmActive;      // a siren runs: pattern input is ignored
};

class AlarmDriver {
 public:
  virtual ~AlarmDriver() = default;
  virtual void EnableSirenTimers(bool enabled) = 0;  // the second tick and the flash tick
  virtual void Sleep(int ms) = 0;
  virtual void PlayAlarmSound() = 0;
  virtual void StopAlarmSound() = 0;
  virtual void LockComputer() = 0;
  virtual void QuickShutdown() = 0;
  virtual void SaveConfig() = 0;
  virtual int32_t GetIdleSeconds() = 0;
  virtual void PatternNormal() = 0;
  // What the alarm did, for the program to keep (the count, the alert and
  // the siren outlive a relock) and to tell the owner after the unlock. Each
  // comes after the fields have changed and before anything that waits.
  virtual void WrongPatternCounted() {}  // a wrong pattern was judged (FailCount has counted it)
  virtual void AlertRaised() {}          // the alert has acted (a siren: its fields are set, before its start)
  virtual void SirenProgressed() {}      // a siren's second went by, or the siren ended
};

// Alert modes.
enum AlertModes : int32_t {
  kAlertNone = 0,
  kAlertSiren1 = 1,
  kAlertSiren2 = 2,
  kAlertSiren3 = 3,
  kAlertLockComputer = 4,
  kAlertShutdown = 5
};

// Judges a drawn pattern once its match against the stored one is known:
// true when it opens the lock (FailCount back to 0). A wrong
// one counts only while AlertThreshold and AlertMode are both above 0; on
// reaching the threshold the alert runs and the count starts again. Every
// wrong one is reported (WrongPatternCounted), with FailCount still at the
// threshold when it raises the alert: a relock before the alert has acted
// raises it anew.
bool CheckPattern(bool patternMatches, ConfigRecord& config, AlarmFields fields, AlarmDriver& driver);

// Runs the alert of the mode. A mode outside 0..5 is repaired to 1 and the
// configuration saved first.
void RaiseAlert(int32_t mode, ConfigRecord& config, AlarmFields fields, AlarmDriver& driver);

// The siren's second tick. On the last second the siren ends: sound off,
// timers off, the idle base taken again, the resting picture back.
void SirenSecondTick(AlarmFields fields, LockStateFlags& state, AlarmDriver& driver);

// The alarm state of the pattern window into the log: the count towards the
// alert and the running siren (none once it has ended).
void TakeAlarmState(AttemptLog& log, const AlarmFields& fields);

// A relocked lock goes on where the ended one stood (`log` as restored by
// RestoredAttemptLog): the count towards the alert, a running siren for the
// seconds it had left (timers and sound at once, no start delay), and an
// alert that was due but had not acted yet is raised.
void ResumeAlarm(const AttemptLog& log, ConfigRecord& config, AlarmFields fields, AlarmDriver& driver);

// Seconds the countdown shows.
int32_t SirenSecondsLeft(const AlarmFields& fields);

// One frame of the intrusion screen.
struct IntrusionFrame {
  bool Red = false;        // the red alarm picture, else the blue one
  std::wstring Title;      // "入 侵 警 报 !"
  std::wstring Countdown;  // "系统已被锁定，距离解锁还剩 57 秒"
};
// The next frame; flips `toggle` (so the pictures alternate, blue first from false).
IntrusionFrame NextIntrusionFrame(bool& toggle, int32_t secondsLeft);
