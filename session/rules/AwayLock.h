#pragma once
// The locks taken when the owner is away: before the computer sleeps, when a
// machine with Modern Standby turns its display off (how it enters standby),
// at a wake, and when the session is shown on another screen. They follow the
// tray's switch for automatic locking, as the idle lock does.
#include "core/rules/LockState.h"

enum class AwayEvent {
  SleepAnnounced,  // the computer is about to sleep or hibernate
  Woke,            // it woke (announced or not: either way it slept)
  DisplayOff,      // the console display turned off
  RemoteConnect,   // a remote connection to this session
  ConsoleConnect,  // the console reconnected to this session
};

enum class AwayAction {
  Nothing,
  Lock,             // at once, without the opening blinds
  LockAfterUnlock,  // an unlock is under way: it ends covered and locks again
};

// A locked screen (or one being locked) changes nothing; a display turning
// off locks only on a machine with Modern Standby (elsewhere the display
// timeout is no sign of standby, and the idle lock has its own time).
AwayAction AwayLockAction(AwayEvent event, bool modernStandby, const LockStateFlags& state);
