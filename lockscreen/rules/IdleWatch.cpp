/*
 * Runs the once-a-second idle checks and the lock window's fade-out. IdleTick reads the input idle
 * time from the IdleDriver and derives the unattended count through UnattendedIdleSeconds. That
 * function keeps DisplayHeld and DisplayReleaseBase in the shared LockStateFlags between ticks.
 * IdleTick then decides, in this order, whether the auto-lock waits, the window hides, the screen
 * locks and the monitor goes off. FadeOutLockWindow steps the alpha table down through
 * RunTimedEffect and then marks the window hidden.
 */
#include "lockscreen/rules/IdleWatch.h"

int32_t UnattendedIdleSeconds(int32_t inputIdle, bool displayHeld, LockStateFlags& state) {
  if (displayHeld) {
    state.DisplayHeld = true;
    // -1 means there is no release base.
    state.DisplayReleaseBase = -1;
    return 0;
  }
  if (state.DisplayHeld) {
    state.DisplayHeld = false;
    // The input idle at the moment of release becomes the base: with a base of 600, a later idle
    // of 630 counts 30.
    state.DisplayReleaseBase = inputIdle;
  }
  if (state.DisplayReleaseBase >= 0) {
    // Input since the release starts the input's own count below the base.
    if (inputIdle >= state.DisplayReleaseBase) return inputIdle - state.DisplayReleaseBase;
    // Idle below the base means new input came; with a base of 600 and an idle of 5, the base is
    // dropped and 5 is returned.
    state.DisplayReleaseBase = -1;
  }
  return inputIdle;
}

void IdleTick(bool alarmActive, const ConfigRecord& config, LockStateFlags& state, int32_t& lastIdle,
              IdleDriver& driver) {
  if (alarmActive) return;
  lastIdle = driver.GetIdleSeconds();
  // Widened so that LockIdleBase + AutoHideSeconds cannot overflow in the comparison.
  const int64_t idle = lastIdle;
  const int64_t unattended = UnattendedIdleSeconds(lastIdle, driver.DisplayHeld(), state);

  const bool waits = !state.IsLocked && !state.AutoLockDisabled && config.AutoLockSeconds > 0 && state.DisplayHeld;
  // The driver is told only when the waiting state changes.
  if (waits != state.AutoLockWaits) {
    state.AutoLockWaits = waits;
    driver.AutoLockWaits(waits);
  }

  // Not while the lock sequence runs: the window is still being put up.
  if (state.IsLocked && !state.LockWindowHidden && !state.LockTransition && config.AutoHideSeconds > 0 &&
      idle >= static_cast<int64_t>(state.LockIdleBase) + config.AutoHideSeconds) {
    driver.AutoHideLockWindow();
  }

  if (!state.IsLocked && !state.AutoLockDisabled && config.AutoLockSeconds > 0 &&
      unattended >= config.AutoLockSeconds) {
    driver.LockScreen();
  }

  // While locked with the display held, the raw input idle counts, because the unattended count
  // stays 0 during a hold.
  if (!state.MonitorIsOff && config.MonitorOffSeconds > 0 &&
      (state.IsLocked && state.DisplayHeld ? idle : unattended) >= config.MonitorOffSeconds) {
    // With auto-lock switched off in the tray, the monitor stays on while unlocked.
    if (!state.AutoLockDisabled && !state.LockTransition) {
      driver.TurnMonitorOff();
    } else if (state.IsLocked && !state.LockTransition) {
      // Once locked, the monitor goes off even with auto-lock disabled, but never during a lock
      // transition.
      driver.TurnMonitorOff();
    }
  }
}

void FadeOutLockWindow(const std::array<int32_t, 33>& fadeAlpha, LockStateFlags& state, FadeDriver& driver) {
  // Step k (0..31) shows FadeAlpha[31 - k].
  RunTimedEffect(31, 30, driver, [&](int32_t, int32_t to) {
    // When to is 0 this shows FadeAlpha[31] (247 with the computed table); when to is 31 it shows
    // FadeAlpha[0], which is 0.
    const int32_t a = fadeAlpha[static_cast<std::size_t>(31 - to)];
    // Clamped so an out-of-range table value cannot wrap in the cast to 8 bits.
    driver.SetWindowAlpha(static_cast<uint8_t>(a < 0 ? 0 : (a > 255 ? 255 : a)));
  });
  state.LockWindowHidden = true;
}
