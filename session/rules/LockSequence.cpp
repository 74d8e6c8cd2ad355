#include "session/rules/LockSequence.h"

LockOptions LockOptionsOf(const ConfigRecord& config) {
  LockOptions o;
  o.Effects = config.Effects != 0;
  o.LockKeyboard = config.LockKeyboard != 0;
  o.DisconnectNetwork = config.DisconnectNetwork != 0;
  return o;
}

namespace {

// The desktop is covered (cover, effect, resting picture) before the shell
// windows disappear and the restrictions are set; the pattern window is the
// last window shown, so it ends up topmost and focused. The idle base is
// taken before the first message is pumped (an idle tick dispatched there
// must not see the base of an earlier lock and fade the window out), and
// again once the pattern window is up.
void Lock(bool noEffect, const LockOptions& options, LockStateFlags& state, LockDriver& d) {
  state.LockTransition = true;
  state.IsLocked = true;
  state.LockIdleBase = d.GetIdleSeconds();
  d.ShowCover();
  d.EnableCoverTimer(true);
  if (!noEffect && options.Effects) {
    d.BuildBlindStrips();
    d.PumpMessages();
    d.LockEffectShow();
  }
  d.IniBackground();
  d.HideShellWindows(true);
  d.SetKeyboardHook(true, options.LockKeyboard);
  d.ApplyLockPolicies();
  d.ShowPatternWindow();
  d.PumpMessages();
  state.LockIdleBase = d.GetIdleSeconds();
  if (options.DisconnectNetwork) d.HangUpConnections();
  state.LockTransition = false;
}

// The pattern window goes first; the cover stays over the desktop during the
// closing blinds and until the shell windows are back. The keep-on-top
// check stops before the cover hides: hiding it hands the activation to
// another program, which would post the cover a check of its own.
void Unlock(const LockOptions& options, LockStateFlags& state, LockDriver& d) {
  state.LockTransition = true;
  state.IsLocked = false;
  d.HidePatternWindow();
  if (options.Effects) {
    d.IniEffectShow();
    d.MakeCoverTopmost();
    d.PrepareUnlockEffect();
    d.PumpMessages();
    d.UnlockEffectShow();
  }
  d.HideShellWindows(false);
  d.SetKeyboardHook(false, options.LockKeyboard);
  d.ClearLockPolicies();
  d.EnableCoverTimer(false);
  d.HideCover();
  state.IsLocked = false;
  state.MonitorIsOff = false;
  state.LockWindowHidden = false;
  state.LockTransition = false;
}

}  // namespace

void RunLockSequence(bool lock, bool noEffect, const LockOptions& options, LockStateFlags& state, LockDriver& driver) {
  if (lock) {
    // A second lock from a message pumped inside a running sequence, or from
    // a caller that does not check (the tray icon), would nest the steps.
    if (state.IsLocked || state.LockTransition) return;
    Lock(noEffect, options, state, driver);
  } else {
    Unlock(options, state, driver);
  }
}
