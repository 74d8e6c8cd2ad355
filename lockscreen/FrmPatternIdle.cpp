// The pattern window's idle watch (Timer1) and its fade-out. The decisions
// are in lockscreen/rules/IdleWatch; the owner locks and switches the monitor off.
#include <windows.h>

#include "core/ImageCache.h"
#include "core/rules/LockState.h"
#include "lockscreen/FrmPattern.h"
#include "lockscreen/rules/IdleWatch.h"

void FrmPattern::Timer1_Timer() {
  if (!events_) return;
  IdleTick(AlarmActive, Config, LockState, LastIdle, events_->Idle());
}

void FrmPattern::AutoHideLockWindow() {
  if (!events_) return;
  FadeOutLockWindow(ScreenValues::FadeAlpha, LockState, events_->Fade());
}
