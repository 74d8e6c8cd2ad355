/*
 * Checks AwayLockAction against a table of away events. Each event is paired with whether Modern
 * Standby is present, the screen's lock state and whether automatic locking is switched off. The
 * four screen states are folded into the flags IsLocked and LockTransition before the call. The
 * expected actions show the order of the rules: switched off beats everything, a locked or locking
 * screen gives nothing, an unlock in progress gives LockAfterUnlock, and display-off locks only
 * with Modern Standby.
 */
#include "session/rules/AwayLock.h"

#include <gtest/gtest.h>

TEST(AwayLock, LocksOnEachAwayEventUnlessSwitchedOffOrAlreadyLocked) {
  enum Screen { kUnlocked, kLocked, kLocking, kUnlocking };
  const struct {
    const char* label;
    AwayEvent event;
    bool modernStandby;
    Screen screen;
    bool switchedOff;
    AwayAction expected;
  } cases[] = {
      {"sleep announced", AwayEvent::SleepAnnounced, false, kUnlocked, false, AwayAction::Lock},
      {"woke", AwayEvent::Woke, false, kUnlocked, false, AwayAction::Lock},
      {"remote connection", AwayEvent::RemoteConnect, false, kUnlocked, false, AwayAction::Lock},
      {"console reconnected", AwayEvent::ConsoleConnect, false, kUnlocked, false, AwayAction::Lock},
      {"display off with Modern Standby", AwayEvent::DisplayOff, true, kUnlocked, false, AwayAction::Lock},
      {"display off without Modern Standby", AwayEvent::DisplayOff, false, kUnlocked, false, AwayAction::Nothing},
      {"switched off: no sleep lock", AwayEvent::SleepAnnounced, false, kUnlocked, true, AwayAction::Nothing},
      {"switched off: no wake lock", AwayEvent::Woke, false, kUnlocked, true, AwayAction::Nothing},
      {"switched off: no standby lock", AwayEvent::DisplayOff, true, kUnlocked, true, AwayAction::Nothing},
      {"switched off: no remote lock", AwayEvent::RemoteConnect, false, kUnlocked, true, AwayAction::Nothing},
      {"locked: nothing", AwayEvent::SleepAnnounced, false, kLocked, false, AwayAction::Nothing},
      {"locked, display off: nothing", AwayEvent::DisplayOff, true, kLocked, false, AwayAction::Nothing},
      {"being locked: nothing", AwayEvent::RemoteConnect, false, kLocking, false, AwayAction::Nothing},
      {"during the unlock: locked again after it", AwayEvent::SleepAnnounced, false, kUnlocking, false,
       AwayAction::LockAfterUnlock},
      {"during the unlock, switched off: nothing", AwayEvent::SleepAnnounced, false, kUnlocking, true,
       AwayAction::Nothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LockStateFlags state;
    // Locking counts as both locked and in transition, unlocking only as in transition. So
    // IsLocked false with LockTransition true marks the unlock case, which expects
    // LockAfterUnlock.
    state.IsLocked = c.screen == kLocked || c.screen == kLocking;
    state.LockTransition = c.screen == kLocking || c.screen == kUnlocking;
    state.AutoLockDisabled = c.switchedOff;
    EXPECT_EQ(AwayLockAction(c.event, c.modernStandby, state), c.expected);
  }
}
