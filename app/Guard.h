#pragma once
// The guard: Padlume.exe started with "/Guard <pid>" watches the program. If
// the program ends without its own exit while locked, the guard covers every
// monitor at once and starts "Padlume.exe /StartupLock"; its cover goes when
// the new lock is in place. Ended unexpectedly while not locked, the program
// is started again quietly. The program in turn starts a new guard when its
// guard ends. Both read the shared state of session/GuardState.h.
#include <cstdint>

// The guard process's whole life. Returns the process's exit code.
int RunGuard(uint32_t programPid);

// The program's side, at start-up: records this process as the watched
// program and starts a guard (or keeps the one that started this process).
// True when this start is a relock by the guard: the policy values stay.
bool JoinGuard();
// The program's own exit: the guard ends without a relock.
void LeaveGuard();
// The lock sequence's state for the guard: `locked` from the lock's first
// step to the unlock's last; `inPlace` once the lock sequence has finished.
void ReportLockToGuard(bool locked, bool inPlace);
