#pragma once
// The lock-state flags of the running program (one instance, `LockState`).
#include <cstdint>

struct LockStateFlags {
  bool IsLocked = false;          // the screen is locked
  bool LockTransition = false;    // a lock or unlock sequence runs; hotkeys are ignored meanwhile
  bool LockWindowHidden = false;  // the pattern window has faded out after idle time
  bool MonitorIsOff = false;      // the program switched the monitor off
  bool AutoLockDisabled = false;  // automatic locking switched off from the tray menu (not saved)
  int32_t LockIdleBase = 0;       // idle seconds when the lock screen was last touched
  bool DisplayHeld = false;          // a program asked the display to stay on (at the last idle tick)
  int32_t DisplayReleaseBase = -1;   // idle seconds when that program let go; -1: none since the last input
  bool AutoLockWaits = false;        // the automatic lock waits for such a program (the tray says so)
};

extern LockStateFlags LockState;
