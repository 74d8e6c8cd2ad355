/*
 * Maps an away event and the lock state to an action; an unlock under way gets LockAfterUnlock
 * rather than Lock.
 */
#include "session/rules/AwayLock.h"

AwayAction AwayLockAction(AwayEvent event, bool modernStandby, const LockStateFlags& state) {
  if (event == AwayEvent::DisplayOff && !modernStandby) return AwayAction::Nothing;
  if (state.AutoLockDisabled || state.IsLocked) return AwayAction::Nothing;
  return state.LockTransition ? AwayAction::LockAfterUnlock : AwayAction::Lock;
}
