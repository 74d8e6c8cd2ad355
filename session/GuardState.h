#pragma once
// The small state the program and its guard process share: a named mapping
// of a few numbers in the logon session ("Local\Padlume.Guard"). It lives in
// memory only, so a stale "locked" can never outlive both processes (after a
// power loss the next start begins clean), and the guard reads it the moment
// the program ends, without a disk access.
#include <windows.h>

#include <cstdint>

#include "session/rules/GuardRules.h"

struct GuardShared {
  volatile LONG programPid;   // the program the guard watches
  volatile LONG guardPid;     // the running guard
  volatile LONG locked;       // 1 from the lock's first step to the unlock's last
  volatile LONG lockInPlace;  // pid of the program whose lock sequence has finished; 0 when unlocked
  volatile LONG standDown;    // 1: an orderly end (tray exit, end of the session, uninstall)
  volatile LONG relocking;    // 1 while the guard relocks: the new program keeps the policy values
  volatile LONG lockAllKeys;  // 1: the lock swallows every key but Esc (the guard's hook does the same)
};

// A view of the shared state. `create` false: only when the mapping exists
// already (another process holds it).
class GuardMapping {
 public:
  explicit GuardMapping(bool create);
  ~GuardMapping();
  GuardMapping(const GuardMapping&) = delete;
  GuardMapping& operator=(const GuardMapping&) = delete;
  GuardShared* get() const { return view_; }
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
  GuardShared* view_ = nullptr;
};

// The process's view of the shared state, opened (or made) on first use and
// kept for the life of the process. Null when the mapping cannot be had.
GuardShared* SharedGuardState();

// Gives the process just started (the guard) handles of its own to the
// shared state and to this process. However soon this process ends after
// the start, even before the new process has run a line, the state it opens
// by name is still this one (a mapping goes with its last handle, and a new
// one is zero-filled: "not locked") and this process's end can still be
// waited for. False when either could not be given.
bool HandOverGuardState(HANDLE process);

// Reads and writes with full barriers.
LONG ReadShared(volatile LONG& field);
void WriteShared(volatile LONG& field, LONG value);

// What the shared state says, with the system's own word on the session's end.
GuardView ReadGuardView(GuardShared& state);

// Asks the running program's guard to stand down (tray exit, end of the
// session, /Quit from the uninstaller). Nothing when no program runs.
// Returns the guard's pid as the shared state names it (0: none).
DWORD StandDownGuard();

// Starts `Padlume.exe` (this process's own program file) with the argument
// text. The process handle, or null.
HANDLE StartOwnProgram(const std::wstring& arguments, DWORD* pid);
