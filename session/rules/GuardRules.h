#pragma once
// The decisions of the guard process and of the program it watches, apart
// from the processes and the shared state they read: what the guard does when
// the program ends, when the program starts a new guard, whether a start-up
// may clear the policy values, and the guard's command-line switches.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

// What both processes know when one of them ends (read from the shared state).
struct GuardView {
  bool standDown = false;      // an orderly end was asked: tray exit, end of the session, uninstall
  bool locked = false;         // the program was locked: from the lock's first step to the unlock's last
  bool sessionEnding = false;  // the system says the session ends (shutdown, log-off)
};

enum class GuardAction {
  EndGuard,        // an orderly end: the guard ends too
  Relock,          // cover every monitor, start the program locked
  RestartQuietly,  // start the program again, not locked
  GiveUp,          // ended unexpectedly too often while not locked: the guard ends
};

// True when an orderly end may be taken: while not locked, or when the
// system itself ends the session. A stand-down asked while locked (a /Quit,
// an end-of-session message another program sent) is not.
bool StandDownHonoured(const GuardView& view);

// What the guard does when the program has ended. `restartAllowed` is the
// answer of the quiet-restart budget (RestartBudget::Take); a relock never asks it.
GuardAction OnProgramEnded(const GuardView& view, bool restartAllowed);

// True when the program, seeing its guard end, starts a new one.
bool RestartGuardOnGuardEnd(const GuardView& view, bool programExiting);

// True when the program may reset the policy values at start-up: not while
// the guard relocks, when the values of the ended lock must stay in place.
bool ClearPoliciesAtStart(bool relockUnderWay);

// What the guard does about a locked program whose window has not answered
// for `silentMs`: nothing; its cover and keyboard hook over the lock (a
// suspended program, or one held by a debugger, no longer keeps its lock on
// top nor judges keys); or, silent for a few seconds more, the program is
// ended and the lock is relocked as after a kill.
enum class SilenceAction { None, Cover, End };
constexpr uint32_t kSilenceCoverMs = 1000, kSilenceEndMs = 5000;
SilenceAction OnSilence(uint32_t silentMs);

// How long a program has been silent at `nowMs`: counted from its last answer
// or, when it announced a pause of its own that ends later (a wait that takes
// no messages, such as the wrong pattern shown before it clears), from the
// end of that pause, at most kLongestPauseMs after the last answer. Times are
// a millisecond tick that may wrap.
constexpr uint32_t kLongestPauseMs = 2000;
uint32_t SilenceMs(uint32_t nowMs, uint32_t lastAnswerMs, uint32_t pauseUntilMs);

// The guard's cover goes once the program the guard started reports its lock in place.
bool GuardCoverCanGo(uint32_t lockInPlacePid, uint32_t startedPid);

// Wait before the n-th start (0-based) of a relock in a row: at once, then
// longer, so that a program that ends at every start does not spin the CPU
// (the cover stays up meanwhile).
uint32_t RelockDelayMs(int attempt);

// Quiet restarts allowed: at most `limit` within `windowMs`; times are a
// millisecond tick that may wrap.
class RestartBudget {
 public:
  RestartBudget(int limit, uint32_t windowMs) : limit_(limit), windowMs_(windowMs) {}
  // True (and the restart counted) while fewer than `limit` restarts lie within the window before `nowMs`.
  bool Take(uint32_t nowMs);

 private:
  int limit_;
  uint32_t windowMs_;
  std::deque<uint32_t> taken_;
};

// The handles a process of the pair inherits from the one that started it,
// named on its command line: the starting process (`peer`, to wait for) and
// the shared state. Values as the new process sees them (inherited handles
// keep their values).
struct GuardHandoff {
  uint32_t peer = 0;
  uint32_t state = 0;
  std::wstring rest;  // the arguments after the handles, trimmed
};
// The guard: "/Guard <peer> <state>". The program the guard starts:
// "/Guarded <peer> <state>", then its own arguments ("/StartupLock" for a relock).
extern const wchar_t* const kGuardSwitch;
extern const wchar_t* const kGuardedSwitch;
// "<switchName> <peer> <state>[ <rest>]" (both in decimal, 1..2^32-1),
// trimmed, cut at the first NUL; the switch matched exactly. nullopt otherwise.
std::optional<GuardHandoff> ParseHandoff(const std::wstring& arguments, const std::wstring& switchName);
std::wstring HandoffArgument(const std::wstring& switchName, uint32_t peer, uint32_t state, const std::wstring& rest);
// Exactly "/Quit" (trimmed, cut at the first NUL): the running program is to end, once it is not locked.
bool IsQuitArgument(const std::wstring& arguments);
