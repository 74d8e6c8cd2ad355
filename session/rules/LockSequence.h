#pragma once
// The order of the lock and unlock sequence, apart from the windows and the
// system calls it drives (LockDriver), so the order can be checked without
// a window.
#include <cstdint>

#include "core/rules/ConfigRecord.h"
#include "core/rules/LockState.h"

// What the sequence drives. The program's implementation talks to the cover,
// the pattern window, the effect strips, the shell and the registry.
class LockDriver {
 public:
  virtual ~LockDriver() = default;
  // Cover: show modeless and topmost at (0, 0) (with the covers of the other monitors).
  virtual void ShowCover() = 0;
  virtual void EnableCoverTimer(bool enabled) = 0;  // the 50 ms keep-on-top check
  virtual void BuildBlindStrips() = 0;              // rebuilt only when the picture changed
  virtual void PumpMessages() = 0;                  // pending window messages, once
  virtual void LockEffectShow() = 0;                // opening blinds
  virtual void IniBackground() = 0;                 // the full resting picture
  virtual void HideShellWindows(bool hide) = 0;     // desktop icons, taskbar, start button
  // The hook is in for the whole lock: it swallows the shell's shortcuts, and
  // with lockAll (the keyboard option) every key but those of the pattern,
  // which it hands to the pattern window.
  virtual void SetKeyboardHook(bool enable, bool lockAll) = 0;
  virtual void ApplyLockPolicies() = 0;
  virtual void ClearLockPolicies() = 0;
  // Pattern window: show, topmost at (0, 0), resting picture, focus.
  virtual void ShowPatternWindow() = 0;
  virtual int32_t GetIdleSeconds() = 0;
  virtual void HangUpConnections() = 0;
  virtual void HidePatternWindow() = 0;
  virtual void IniEffectShow() = 0;  // the picture on a transparent surface, at once
  virtual void MakeCoverTopmost() = 0;
  virtual void PrepareUnlockEffect() = 0;  // band offsets and the clear strip
  virtual void UnlockEffectShow() = 0;     // closing blinds
  virtual void HideCover() = 0;            // with the covers of the other monitors
};

// The configuration fields the sequence reads; each is on when non-zero.
struct LockOptions {
  bool Effects = false;
  bool LockKeyboard = false;
  bool DisconnectNetwork = false;
};
LockOptions LockOptionsOf(const ConfigRecord& config);

// Locks (lock true) or unlocks. noEffect suppresses the opening blinds and
// is not read when unlocking. A lock request while locked or while a
// sequence runs does nothing.
void RunLockSequence(bool lock, bool noEffect, const LockOptions& options, LockStateFlags& state, LockDriver& driver);
