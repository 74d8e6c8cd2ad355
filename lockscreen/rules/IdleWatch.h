#pragma once
// The idle watch: once a second, fade the pattern window out while locked,
// lock when left idle while unlocked, switch the monitor off after a longer
// idle time. Idle time and the actions come through IdleDriver.
#include <array>
#include <cstdint>

#include "core/rules/ConfigRecord.h"
#include "core/rules/EffectTimeline.h"
#include "core/rules/LockState.h"

class IdleDriver {
 public:
  virtual ~IdleDriver() = default;
  virtual int32_t GetIdleSeconds() = 0;
  virtual void AutoHideLockWindow() = 0;
  virtual void LockScreen() = 0;  // lock with the opening effect when effects are on
  virtual void TurnMonitorOff() = 0;
  // Whether a program asks the display to stay on (a film, a presentation).
  virtual bool DisplayHeld() = 0;
  // The automatic lock starts or stops waiting for such a program.
  virtual void AutoLockWaits(bool waiting) = 0;
};

// The idle seconds the automatic lock and the monitor-off count while
// unlocked: none while a program keeps the display on; once it lets go, the
// seconds since then (not since the last input before it), until new input.
int32_t UnattendedIdleSeconds(int32_t inputIdle, bool displayHeld, LockStateFlags& state);

// One tick. Nothing happens while a siren runs. The lock and the monitor-off
// count UnattendedIdleSeconds, but a hold while locked is not waited for
// (nobody watches a film through the lock screen): the monitor goes off after
// its time without input. The fade-out counts input only. `lastIdle` receives the idle
// seconds read. Each step sees the flags as the step before left them (a lock
// taken by this tick already counts for the monitor-off step).
void IdleTick(bool alarmActive, const ConfigRecord& config, LockStateFlags& state, int32_t& lastIdle,
              IdleDriver& driver);

class FadeDriver : public EffectClock {
 public:
  virtual void SetWindowAlpha(uint8_t alpha) = 0;  // push the surface with this constant alpha
};

// 32 steps from FadeAlpha[31] down to FadeAlpha[0], 30 ms each on the clock
// (steps a slow screen could not show in time are skipped, the last one never);
// then the window counts as hidden.
void FadeOutLockWindow(const std::array<int32_t, 33>& fadeAlpha, LockStateFlags& state, FadeDriver& driver);
