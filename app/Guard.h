#pragma once
// The guard: Padlume.exe started with "/Guard <program> <state>" watches the
// program that started it. If the program ends without its own exit while
// locked, the guard covers every monitor at once and starts
// "Padlume.exe /Guarded <guard> <state> /StartupLock", which locks with the
// record the ended lock was locked with; its cover goes when the new lock is
// in place. Ended unexpectedly while not locked, the program is started
// again quietly. The program in turn starts a new guard when its guard ends.
// Each process knows the other only by the handles it was handed at its
// start (session/GuardState.h): there is no name another program could take
// or write, and each protects its process object from other programs.
#include <optional>
#include <string>

#include "lockscreen/rules/AttemptLog.h"
#include "session/rules/GuardRules.h"

// The guard process's whole life. Returns the process's exit code.
int RunGuard(const GuardHandoff& handoff);

// The program's side, first thing at start-up: takes the state and the guard
// it was handed (a start by the guard) or makes a state and starts a guard.
// A start to lock (`startupLock`) is reported locked from here on, so that
// an end before its lock is relocked. True when this start is a relock by
// the guard: the policy values stay.
bool JoinGuard(const std::optional<GuardHandoff>& handoff, bool startupLock);
// At a relock: the record the ended lock was locked with, put into Config.
// False (Config untouched) when there is none or it is not usable.
bool TakeLockRecord();
// At a relock whose record was taken: the attempt log of the ended lock,
// made safe for the lock's configuration (RestoredAttemptLog); none when the
// state keeps no log.
std::optional<AttemptLog> TakeAttemptLog();
// The program's own exit: the guard ends without a relock (unless a lock is up).
void LeaveGuard();
// The lock sequence's state for the guard: `locked` from the lock's first
// step to the unlock's last; `inPlace` once the lock sequence has finished.
// The lock's first step also hands the guard the record it locks with; the
// unlock's last drops the record and the attempt log.
void ReportLockToGuard(bool locked, bool inPlace);
// The running lock's attempt log as it changes, for a relock to go on with.
void ReportAttemptsToGuard(const AttemptLog& log);

// "Padlume.exe /Quit" (the uninstaller): asks the running program to end.
// It ends only while not locked; while locked this waits for the unlock, at
// most `waitMs`. 0: ended (or none was running; or an older program told to
// stand down, for the caller to end); 1: still locked; 2: no answer.
int QuitRunningProgram(unsigned long waitMs);
