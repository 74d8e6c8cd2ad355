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
  if (config.AlertThreshold > 0 && config.AlertMode > 0) {
    ++fields.FailCount;
    if (fields.FailCount >= config.AlertThreshold) {
      // The count starts again before the alert runs: a message the alert
      // shows pumps input, and a check reached from there counts anew.
      fields.FailCount = 0;
      RaiseAlert(config.AlertMode, config, fields, driver);
    }
  }
  return false;
}

void RaiseAlert(int32_t mode, ConfigRecord& config, AlarmFields fields, AlarmDriver& driver) {
  if (mode < kAlertNone || mode > kAlertShutdown) {
    config.AlertMode = kAlertSiren1;
    driver.SaveConfig();
    mode = kAlertSiren1;
  }
  switch (mode) {
    case kAlertSiren1:
      fields.AlarmSeconds = 60;
      break;
    case kAlertSiren2:
      fields.AlarmSeconds = 120;
      break;
    case kAlertSiren3:
      fields.AlarmSeconds = 180;
      break;
    case kAlertLockComputer:
      driver.LockComputer();
      break;
    case kAlertShutdown:
      driver.QuickShutdown();
      break;
    default:
      break;
  }
  if (mode >= kAlertSiren1 && mode <= kAlertSiren3) {
    fields.AlarmElapsed = 0;
    driver.EnableSirenTimers(true);
    fields.AlarmActive = true;
    driver.Sleep(kSirenStartDelayMs);
    driver.PlayAlarmSound();
  }
}

void SirenSecondTick(AlarmFields fields, LockStateFlags& state, AlarmDriver& driver) {
  // A tick already queued when the timers went off must not count into the next siren.
  if (!fields.AlarmActive) return;
  ++fields.AlarmElapsed;
  if (fields.AlarmElapsed < fields.AlarmSeconds) return;
  driver.StopAlarmSound();
  driver.EnableSirenTimers(false);
  fields.AlarmElapsed = 0;
  fields.AlarmActive = false;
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
