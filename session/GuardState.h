#pragma once
// The small state the program and its guard process share: an unnamed
// mapping of a few numbers and the running lock's configuration. The first
// program makes it; each process of the pair hands it to the one it starts
// as an inherited handle named on the command line, so no other program can
// open it by a name. It lives in memory only, so a stale "locked" can never
// outlive both processes (after a power loss the next start begins clean),
// and the guard reads it the moment the program ends, without a disk access.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/rules/ConfigRecord.h"
#include "lockscreen/rules/AttemptLog.h"
#include "session/rules/GuardRules.h"

// One AttemptLog as the shared state keeps it.
struct GuardAttempts {
  volatile LONG wrongCount;
  volatile LONG lastWrongLow, lastWrongHigh;  // seconds since 1970 (UTC), 64 bits
  volatile LONG alarmRaised;
  volatile LONG failCount;
  volatile LONG alarmSeconds;
  volatile LONG alarmElapsed;
};

// The layout is read by both processes of the pair, which may be of two
// versions (the program file replaced while the pair runs: each process
// starts the other from the file). A later version only appends fields, and
// the process that makes the state says how far its layout goes
// (`layoutSize`); a state made by an older program ends before `layoutSize`
// and reads 0 there (its view is page-sized and zero-filled past its end), so
// the appended fields are used only when `layoutSize` covers them.
struct GuardShared {
  volatile LONG locked;       // 1 from the lock's first step to the unlock's last
  volatile LONG lockInPlace;  // pid of the program whose lock sequence has finished; 0 when unlocked
  volatile LONG standDown;    // 1: an orderly end (tray exit, end of the session, uninstall)
  volatile LONG relocking;    // 1 while the guard relocks: the new program keeps the policy values
  volatile LONG lockRecord;   // 1 while lockConfig holds the record the running lock was locked with
  volatile LONG pauseUntil;   // end of a pause an earlier version of the lock announced (it took no message then)
  volatile LONG lockAllKeys;  // 1: the lock swallows every key but Esc (the guard's hook does the same)
  uint8_t lockConfig[kConfigFileSize];
  // ---- appended: see above
  volatile LONG layoutSize;    // sizeof(GuardShared) of the program that made the state
  volatile LONG attemptsSlot;  // 1 or 2: the slot of `attempts` with the last whole log; 0: none
  GuardAttempts attempts[2];   // written in turn, so a process ended half-way leaves the last whole one
};
// Where the first version's layout ended: the fields before it never move.
constexpr std::size_t kFirstGuardLayoutSize = 596;

// A view of the shared state: the mapping handed over (a handle this process
// inherited) or, with none, a new zero-filled one ("not locked").
// A new one says how far its layout goes. A handed one is mapped whole
// (whatever its maker's version made it) and taken when the view holds every
// field of this version's layout.
class GuardMapping {
 public:
  explicit GuardMapping(HANDLE handed);
  ~GuardMapping();
  GuardMapping(const GuardMapping&) = delete;
  GuardMapping& operator=(const GuardMapping&) = delete;
  GuardShared* get() const { return view_; }
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
  GuardShared* view_ = nullptr;
};

// The process's shared state, set up once with the handle it was handed
// (null: a new state) and kept for the life of the process. False when the
// handed handle is no such state (nothing is kept then) or none can be made.
bool OpenGuardState(HANDLE handed);
// The state opened above; null before or when it could not be had.
GuardShared* SharedGuardState();

// Reads and writes with full barriers.
LONG ReadShared(volatile LONG& field);
void WriteShared(volatile LONG& field, LONG value);

// What the shared state says, with the system's own word on the session's end.
GuardView ReadGuardView(GuardShared& state);

// The record the running lock was locked with: written before the lock
// reports "locked", read by the program a relock starts.
void WriteLockRecord(GuardShared& state, const std::vector<uint8_t>& record);
bool ReadLockRecord(GuardShared& state, std::vector<uint8_t>& record);

// The attempt log of the running lock: kept by the program as it changes
// (false when the state's maker did not know the log: nothing is kept), read
// by the program a relock starts (false when none is kept). A fresh lock
// keeps an empty log; the unlock, and a start that is no relock, drop it.
bool WriteAttemptLog(GuardShared& state, const AttemptLog& log);
bool ReadAttemptLog(GuardShared& state, AttemptLog& log);
void ClearAttemptLog(GuardShared& state);

// Starts `Padlume.exe` (this process's own program file) with
// "<switchName> <peer> <state> <rest>" (see HandoffArgument): it inherits a
// handle to this process (to wait for) and one to the shared state, both in
// place before it runs a line, however soon this process ends after the
// start. The process handle (full access: taken before the new process
// protects itself), or null.
HANDLE StartWithGuardState(const std::wstring& switchName, const std::wstring& rest, DWORD* pid);

// The handles a started process was handed, taken over from the values on
// its command line: the peer when it names a process (null otherwise), ended
// already or not; the state as given (GuardMapping checks it).
HANDLE HandedPeer(uint32_t value);
inline HANDLE HandedHandle(uint32_t value) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value)); }

// Denies other programs of the user the rights that end, hold or change this
// process (terminate, suspend and resume, memory writes and operations,
// thread creation, handle duplication, set-information) with a deny entry
// for the user ahead of the rest of the process's DACL. False when it could not be set.
bool ProtectOwnProcess();
// The rights ProtectOwnProcess denies.
constexpr DWORD kDeniedProcessRights = PROCESS_TERMINATE | PROCESS_SUSPEND_RESUME | PROCESS_VM_WRITE |
                                       PROCESS_VM_OPERATION | PROCESS_CREATE_THREAD | PROCESS_DUP_HANDLE |
                                       PROCESS_SET_INFORMATION;
