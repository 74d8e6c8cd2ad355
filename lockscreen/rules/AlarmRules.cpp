#include "lockscreen/rules/AlarmRules.h"

#include "core/rules/TextRules.h"
#include "lockscreen/rules/GridModel.h"

namespace {
constexpr int kSirenStartDelayMs = 1000;
}

bool CheckPattern(bool patternMatches, ConfigRecord& config, AlarmFields fields, AlarmDriver& driver) {
  if (patternMatches) {
    fields.FailCount = 0;
    return true;
  }
  const bool counting = config.AlertThreshold > 0 && config.AlertMode > 0;
  if (counting) ++fields.FailCount;
  driver.WrongPatternCounted();
  if (counting && fields.FailCount >= config.AlertThreshold) {
    // The count starts again before the alert runs: a message the alert
    // shows pumps input, and a check reached from there counts anew.
    fields.FailCount = 0;
    RaiseAlert(config.AlertMode, config, fields, driver);
  }
  return false;
}

void RaiseAlert(int32_t mode, ConfigRecord& config, AlarmFields fields, AlarmDriver& driver) {
  if (mode < kAlertNone || mode > kAlertShutdown) {
    config.AlertMode = kAlertSiren1;
    driver.SaveConfig();
    mode = kAlertSiren1;
  }
  if (mode == kAlertNone) return;
  if (mode == kAlertLockComputer) driver.LockComputer();
  if (mode == kAlertShutdown) driver.QuickShutdown();
  const bool siren = mode >= kAlertSiren1 && mode <= kAlertSiren3;
  if (siren) {
    fields.AlarmSeconds = 60 * mode;  // 60, 120 or 180 seconds
    fields.AlarmElapsed = 0;
    fields.AlarmActive = true;
  }
  // Kept once it has acted, a siren once it is set (a relock starts its
  // timers and sound itself): a program ended before this point has kept the
  // count at the threshold, and its relock raises the alert anew.
  driver.AlertRaised();
  if (siren) {
    driver.EnableSirenTimers(true);
    driver.Sleep(kSirenStartDelayMs);
    driver.PlayAlarmSound();
  }
}

void TakeAlarmState(AttemptLog& log, const AlarmFields& fields) {
  log.FailCount = fields.FailCount;
  log.AlarmSeconds = fields.AlarmActive ? fields.AlarmSeconds : 0;
  log.AlarmElapsed = fields.AlarmActive ? fields.AlarmElapsed : 0;
}

void ResumeAlarm(const AttemptLog& log, ConfigRecord& config, AlarmFields fields, AlarmDriver& driver) {
  fields.FailCount = log.FailCount;
  if (log.AlarmSeconds > log.AlarmElapsed) {
    fields.AlarmSeconds = log.AlarmSeconds;
    fields.AlarmElapsed = log.AlarmElapsed;
    fields.AlarmActive = true;
    driver.EnableSirenTimers(true);
    driver.PlayAlarmSound();
    return;
  }
  if (config.AlertThreshold > 0 && config.AlertMode > 0 && fields.FailCount >= config.AlertThreshold) {
    fields.FailCount = 0;
    RaiseAlert(config.AlertMode, config, fields, driver);
  }
}

void SirenSecondTick(AlarmFields fields, LockStateFlags& state, AlarmDriver& driver) {
  // A tick already queued when the timers went off must not count into the next siren.
  if (!fields.AlarmActive) return;
  ++fields.AlarmElapsed;
  if (fields.AlarmElapsed < fields.AlarmSeconds) {
    driver.SirenProgressed();
    return;
  }
  driver.StopAlarmSound();
  driver.EnableSirenTimers(false);
  fields.AlarmElapsed = 0;
  fields.AlarmActive = false;
  driver.SirenProgressed();
  state.LockIdleBase = driver.GetIdleSeconds();
  driver.PatternNormal();
}

int32_t SirenSecondsLeft(const AlarmFields& fields) { return fields.AlarmSeconds - fields.AlarmElapsed; }

IntrusionFrame NextIntrusionFrame(bool& toggle, int32_t secondsLeft) {
  IntrusionFrame f;
  f.Red = toggle;
  f.Title = L"入 侵 警 报 !";
  f.Countdown = L"系统已被锁定，距离解锁还剩 " + DecimalText(secondsLeft) + L" 秒";
  toggle = !toggle;
  return f;
}
