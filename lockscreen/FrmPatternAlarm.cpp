// The unlock check, the wrong-attempt alert and the siren's intrusion screen
// of the pattern window. The rules are in lockscreen/rules/AlarmRules; what
// they do outside the window (sound, power actions, saving) is the owner's.
#include <windows.h>

#include "core/ConfigFile.h"
#include "core/ImageCache.h"
#include "core/rules/LockState.h"
#include "lockscreen/FrmPattern.h"
#include "lockscreen/rules/AlarmRules.h"
#include "lockscreen/rules/GridModel.h"
#include "lockscreen/rules/LockScreenLayout.h"

bool FrmPattern::CheckSecretPattern(bool patternMatches) {
  if (!events_) return false;
  return CheckPattern(patternMatches, Config, AlarmFields{FailCount, AlarmSeconds, AlarmElapsed, AlarmActive},
                      events_->Alarm());
}

void FrmPattern::ProcessAlertMode(int32_t inMode) {
  if (!events_) return;
  RaiseAlert(inMode, Config, AlarmFields{FailCount, AlarmSeconds, AlarmElapsed, AlarmActive}, events_->Alarm());
}

void FrmPattern::ResumeAlarm(const AttemptLog& log) {
  if (!events_) return;
  ::ResumeAlarm(log, Config, AlarmFields{FailCount, AlarmSeconds, AlarmElapsed, AlarmActive}, events_->Alarm());
}

void FrmPattern::PatternAlert(int32_t LeftTime) {
  const IntrusionFrame frame = NextIntrusionFrame(AlarmToggle, LeftTime);
  DrawAlarmFrame(frame.Title, frame.Countdown, frame.Red);
}

void FrmPattern::Timer4_Timer() {
  // A flash already queued when the siren ended must not cover the resting picture.
  if (!AlarmActive) return;
  PatternAlert(AlarmSeconds - AlarmElapsed);
}

void FrmPattern::Timer3_Timer() {
  if (!events_) return;
  SirenSecondTick(AlarmFields{FailCount, AlarmSeconds, AlarmElapsed, AlarmActive}, LockState, events_->Alarm());
}
