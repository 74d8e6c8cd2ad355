#include "app/Guard.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ModMain.h"
#include "core/FullScreenWindow.h"
#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/LockState.h"
#include "lockscreen/rules/GridModel.h"
#include "session/GuardState.h"
#include "session/ModHookKeys.h"
#include "session/rules/GuardRules.h"

namespace {

// ---- the guard process --------------------------------------------------------

constexpr UINT_PTR kKeepOnTopTimer = 1;
constexpr DWORD kRelockPollMs = 20;
constexpr DWORD kLockedPollMs = 100;      // while locked: how soon a silent program is seen
constexpr DWORD kAnswerCheckMs = 250;     // how often the locked program is asked
// A shown cover's place and visibility are held as a lock window's while locked.
const LockStateFlags kCoverHeld{true};

// The end of the session is announced (WM_QUERYENDSESSION to the guard's
// cover or the program's link window): the pair stands down, unless locked.
// Any program can send the message; only the system's own word
// (SM_SHUTTINGDOWN) ends a lock, and the guard reads that itself when the program ends.
void EndOfSessionAnnounced() {
  GuardShared* state = SharedGuardState();
  if (state && StandDownHonoured(ReadGuardView(*state))) WriteShared(state->standDown, 1);
}
// The session goes on after all (WM_ENDSESSION with FALSE).
void EndOfSessionCancelled() {
  if (GuardShared* state = SharedGuardState()) WriteShared(state->standDown, 0);
}

// One cover of the guard: a plain topmost pop-up in the lock's background
// colour over the whole virtual screen, on a thread of its own. Each cover
// serves one relock: it is made ahead, hidden, shown at once when asked, and
// retired when the new lock is in place; the guard's own thread never waits
// on a window call (hiding a full-screen window can take seconds under Wine,
// and the next kill may come meanwhile). Its window also hears the end of
// the session. While shown it holds its place as the lock's windows do.
class CoverSlot {
 public:
  CoverSlot()
      : show_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), retire_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~CoverSlot() {
    SetEvent(retire_.get());
    if (thread_.joinable()) thread_.join();
  }
  CoverSlot(const CoverSlot&) = delete;
  CoverSlot& operator=(const CoverSlot&) = delete;

  void Show(DWORD letThrough) {
    letThrough_ = letThrough;
    SetEvent(show_.get());
  }
  // The windows of the program started to relock may come above the cover.
  void LetThrough(DWORD pid) { letThrough_ = pid; }
  void Retire() { SetEvent(retire_.get()); }
  bool Done() const { return done_; }
  bool Made() const { return made_; }

 private:
  class Window : public BaseWindow {
   public:
    explicit Window(const std::atomic<DWORD>& letThrough) : letThrough_(letThrough) {}
    ~Window() override { Destroy(); }
    bool Create() {
      return CreateWindowOf(L"PadlumeGuardCover", WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WS_POPUP, L"", 0,
                            0, 1, 1, nullptr, nullptr, nullptr, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    // Over every monitor, above everything else, measured now (the monitors
    // may have changed since the guard started). Never activated: taking the
    // activation would wait on the threads of other programs, the dying one among them.
    void Show() {
      // What another program may have done to the waiting cover: a window
      // region, disabled (the styles it cannot change, see HandleMessage).
      SetWindowRgn(hwnd_, nullptr, FALSE);
      EnableWindow(hwnd_, TRUE);
      area_ = RECT{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
      area_.right = area_.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
      area_.bottom = area_.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
      Place();
      holding_ = true;
      UpdateWindow(hwnd_);
      SetTimer(hwnd_, kKeepOnTopTimer, 50, nullptr);
    }
    // The guard takes its cover away: nothing is held any more.
    void Release() { holding_ = false; }

   protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
      switch (msg) {
        case WM_TIMER:
          if (wParam != kKeepOnTopTimer) return 0;
          // Minimised or hidden past the messages below (another program's
          // ShowWindow): shown again over its area at once.
          if (holding_ && (IsIconic(hwnd_) || !IsWindowVisible(hwnd_) || !InPlace())) {
            if (IsIconic(hwnd_)) {
              placing_ = true;
              ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
              placing_ = false;
            }
            Place();
          } else if (!ForegroundIsLetThrough()) {
            SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
          }
          return 0;
        case WM_SYSCOMMAND: {
          const WPARAM command = wParam & 0xFFF0;
          if (command == SC_CLOSE || command == SC_MINIMIZE || command == SC_MAXIMIZE) return 0;
          break;
        }
        case WM_QUERYENDSESSION:
          // The session ends: every program ends with it, nothing is relocked.
          EndOfSessionAnnounced();
          return TRUE;
        case WM_ENDSESSION:
          if (!wParam) EndOfSessionCancelled();
          return 0;
        case WM_CLOSE:
          return 0;  // only the guard itself takes its cover away
        case WM_WINDOWPOSCHANGING:
          // Made the child of another program's window, the cover would go when that window goes.
          KeepTopLevel(hwnd_);
          // Shown, it stays shown over its area: another program's
          // ShowWindow(SW_HIDE), SetWindowPos or MoveWindow changes nothing.
          if (holding_ && !placing_ && lParam) HoldPlace(*reinterpret_cast<WINDOWPOS*>(lParam), area_, kCoverHeld);
          break;
        case WM_STYLECHANGING:
          // Never click-through nor see-through: the guard never changes its cover's styles.
          if (lParam)
            reinterpret_cast<STYLESTRUCT*>(lParam)->styleNew = reinterpret_cast<STYLESTRUCT*>(lParam)->styleOld;
          return 0;
        default:
          break;
      }
      return BaseWindow::HandleMessage(msg, wParam, lParam);
    }

   private:
    void Place() {
      placing_ = true;
      SetWindowPos(hwnd_, HWND_TOPMOST, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top,
                   SWP_SHOWWINDOW | SWP_NOACTIVATE);
      placing_ = false;
    }
    bool InPlace() const {
      RECT now{};
      return GetWindowRect(hwnd_, &now) && EqualRect(&now, &area_);
    }
    bool ForegroundIsLetThrough() const {
      DWORD pid = 0;
      GetWindowThreadProcessId(GetForegroundWindow(), &pid);
      return letThrough_ != 0 && pid == letThrough_;
    }
    const std::atomic<DWORD>& letThrough_;
    RECT area_{0, 0, 0, 0};  // where the shown cover belongs
    bool holding_ = false;   // shown: its place and visibility are held
    bool placing_ = false;   // the cover itself is being placed
  };

  void Run() {
    {
      Window window(letThrough_);
      if (window.Create()) {
        made_ = true;
        HANDLE events[2] = {show_.get(), retire_.get()};
        bool shown = false;
        for (;;) {
          const DWORD r =
              MsgWaitForMultipleObjects(shown ? 1 : 2, shown ? &events[1] : events, FALSE, INFINITE, QS_ALLINPUT);
          if (!shown && r == WAIT_OBJECT_0) {
            window.Show();
            shown = true;
            continue;
          }
          if (r == WAIT_OBJECT_0 + (shown ? 0 : 1)) break;
          MSG msg;
          while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        }
        window.Release();
      }
    }
    done_ = true;
  }

  UniqueKernelHandle show_, retire_;
  std::atomic<DWORD> letThrough_{0};
  std::atomic<bool> done_{false};
  std::atomic<bool> made_{false};
  std::thread thread_;
};

// The guard's covers: one held ready, the one shown while a relock runs, and
// the retired ones until their threads have ended. While a cover is shown the
// guard's own keyboard hook (the lock's rule, on a thread of its own) swallows
// what the lock's hook would: the shell's shortcuts, and with `lockAllKeys`
// every key but Esc. It goes in before the cover shows and comes out after
// the cover has gone, when the new lock's hook is in place.
class GuardCovers {
 public:
  GuardCovers() : ready_(std::make_unique<CoverSlot>()) {}
  ~GuardCovers() { SetKeyboardHook(false); }
  GuardCovers(const GuardCovers&) = delete;
  GuardCovers& operator=(const GuardCovers&) = delete;
  void Show(bool lockAllKeys) {
    if (shown_) return;
    SetKeyboardHook(true, lockAllKeys);
    shown_ = std::move(ready_);
    shown_->Show(0);
    ready_ = std::make_unique<CoverSlot>();
  }
  // The hook's thread still runs, and its hook is put in again now and then.
  void HoldKeyboard() {
    if (shown_) EnsureKeyboardHook();
  }
  void LetThrough(DWORD pid) {
    if (shown_) shown_->LetThrough(pid);
  }
  void Hide() {
    if (!shown_) return;
    shown_->Retire();
    SetKeyboardHook(false);
    retired_.push_back(std::move(shown_));
    retired_.erase(std::remove_if(retired_.begin(), retired_.end(), [](const auto& c) { return c->Done(); }),
                   retired_.end());
  }
  bool Shown() const { return shown_ != nullptr; }
  bool ReadyMade() const { return ready_ && ready_->Made(); }

 private:
  std::unique_ptr<CoverSlot> ready_, shown_;
  std::vector<std::unique_ptr<CoverSlot>> retired_;
};

// The lock window of a program that the guard asks whether it answers.
struct PatternSearch {
  DWORD pid;
  HWND found;
};
BOOL CALLBACK FindPatternWindow(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<PatternSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[32] = {};
  if (pid != search->pid || !GetClassNameW(hwnd, cls, 32) || lstrcmpW(cls, L"PadlumePattern") != 0) return TRUE;
  search->found = hwnd;
  return FALSE;
}

// Asks the locked program's pattern window, on a thread of its own, whether
// the lock's thread still answers: a message sent every kAnswerCheckMs, each
// waited for up to the silence that brings the cover (a busy lock thread, one
// that pushes a window above it down on every tick, answers late but
// answers). A suspended program, or one held by a debugger, keeps its windows
// where they are but no longer keeps them on top, and its keyboard hook no
// longer judges keys.
class AnswerCheck {
 public:
  AnswerCheck() : stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~AnswerCheck() {
    SetEvent(stop_.get());
    if (thread_.joinable()) thread_.join();
  }
  AnswerCheck(const AnswerCheck&) = delete;
  AnswerCheck& operator=(const AnswerCheck&) = delete;

  // The program to ask (0: nobody). A program newly asked counts as having answered now.
  void Watch(DWORD pid) {
    if (pid_ == pid) return;
    lastAnswer_ = GetTickCount();
    pid_ = pid;
  }
  // How long the program asked has not answered, beyond a pause it announced.
  DWORD SilentMs(DWORD pauseUntil) const { return pid_ ? SilenceMs(GetTickCount(), lastAnswer_, pauseUntil) : 0; }

 private:
  void Run() {
    PatternSearch window{0, nullptr};
    while (stop_ && WaitForSingleObject(stop_.get(), kAnswerCheckMs) == WAIT_TIMEOUT) {
      const DWORD pid = pid_;
      if (!pid) continue;
      if (window.pid != pid || !IsWindow(window.found)) {
        window = PatternSearch{pid, nullptr};
        EnumWindows(&FindPatternWindow, reinterpret_cast<LPARAM>(&window));
      }
      DWORD_PTR result = 0;
      // No pattern window to ask: nothing to judge by (the lock windows are up while locked).
      const bool answered = !window.found || SendMessageTimeoutW(window.found, WM_NULL, 0, 0,
                                                                 SMTO_ABORTIFHUNG | SMTO_BLOCK, kSilenceCoverMs, &result);
      if (answered && pid_ == pid) lastAnswer_ = GetTickCount();
    }
  }

  UniqueKernelHandle stop_;
  std::atomic<DWORD> pid_{0};
  std::atomic<DWORD> lastAnswer_{0};
  std::thread thread_;
};

// Waits for the process (null: for nothing) or a window message, up to `timeoutMs`.
// Messages are dispatched. True when the process has ended; false on time-out or message.
bool WaitProcessOrMessage(HANDLE process, DWORD timeoutMs, bool* quit) {
  const DWORD count = process ? 1 : 0;
  const DWORD r = MsgWaitForMultipleObjects(count, &process, FALSE, timeoutMs, QS_ALLINPUT);
  if (count && r == WAIT_OBJECT_0) return true;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) *quit = true;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return false;
}

// ---- the program's side ---------------------------------------------------------

const UINT kGuardEndedMsg = WM_APP + 1;
// Sent by "Padlume.exe /Quit" to the link window. The answers; 0 comes from
// an older program that does not know the message.
const UINT kQuitMsg = WM_APP + 2;
constexpr LRESULT kQuitEnding = 1, kQuitLocked = 2;
const wchar_t* const kLinkClass = L"PadlumeGuardLink";

// Watches the guard process from the program: a hidden window gets word from
// a thread-pool wait when the guard ends, and hears the end of the session
// and the uninstaller's /Quit.
class GuardLink : public BaseWindow {
 public:
  bool Create() { return CreateWindowOf(kLinkClass, WS_EX_TOOLWINDOW, WS_POPUP, L"", 0, 0, 0, 0); }
  ~GuardLink() override {
    StopWatching();
    Destroy();
  }

  // Watches the guard that started this program, or starts one.
  void AdoptOrStart(UniqueKernelHandle guard) {
    StopWatching();
    if (!guard) guard.reset(StartWithGuardState(kGuardSwitch, L"", nullptr));
    if (!guard) return;
    guard_ = std::move(guard);
    RegisterWaitForSingleObject(&wait_, guard_.get(), &GuardEnded, hwnd_, INFINITE, WT_EXECUTEONLYONCE);
  }
  void StopWatching() {
    if (wait_) UnregisterWaitEx(wait_, INVALID_HANDLE_VALUE);
    wait_ = nullptr;
    guard_.reset();
  }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case kGuardEndedMsg:
        OnGuardEnded();
        return 0;
      case kQuitMsg:
        return OnQuitAsked();
      case WM_QUERYENDSESSION:
        EndOfSessionAnnounced();
        return TRUE;
      case WM_ENDSESSION:
        if (!wParam) {
          EndOfSessionCancelled();
          if (!guard_) AdoptOrStart(UniqueKernelHandle());
        }
        return 0;
      default:
        break;
    }
    return BaseWindow::HandleMessage(msg, wParam, lParam);
  }

 private:
  static void CALLBACK GuardEnded(void* window, BOOLEAN) {
    PostMessageW(static_cast<HWND>(window), kGuardEndedMsg, 0, 0);
  }
  void OnGuardEnded() {
    StopWatching();
    GuardShared* state = SharedGuardState();
    if (!state) return;
    if (!RestartGuardOnGuardEnd(ReadGuardView(*state), ProgramExiting())) return;
    // A guard that cannot stay up (refused at every start) is not started in a loop.
    if (!budget_.Take(GetTickCount())) return;
    AdoptOrStart(UniqueKernelHandle());
  }
  // The program ends as by the tray's exit, only while not locked; the
  // caller has its answer before the exit begins.
  LRESULT OnQuitAsked() {
    GuardShared* state = SharedGuardState();
    if (!state || ProgramExiting()) return kQuitEnding;
    if (!StandDownHonoured(ReadGuardView(*state))) return kQuitLocked;
    ReplyMessage(kQuitEnding);
    ExitProgram();
    return kQuitEnding;
  }

  UniqueKernelHandle guard_;
  HANDLE wait_ = nullptr;
  RestartBudget budget_{10, 60000};
};

std::unique_ptr<GuardLink>& Link() {
  static std::unique_ptr<GuardLink> link;
  return link;
}

}  // namespace

int RunGuard(const GuardHandoff& handoff) {
  // A guard only for the program that started it, through the handles it was
  // handed: nothing else can make one, or keep one from starting.
  if (!OpenGuardState(HandedHandle(handoff.state))) return 1;
  GuardShared* state = SharedGuardState();
  UniqueKernelHandle program(HandedPeer(handoff.peer));
  if (!program) return 0;
  ProtectOwnProcess();
  DWORD watchedPid = GetProcessId(program.get());  // the program `program` is
  WriteShared(state->relocking, 0);
  // Ended by the session before the program: the program is the last to go.
  SetProcessShutdownParameters(0x100, SHUTDOWN_NORETRY);

  GuardCovers cover;
  bool trimmed = false;  // the working set, once the first cover is made
  AnswerCheck answers;
  bool silent = false;  // the cover is up over a lock that does not answer

  RestartBudget quietRestarts(5, 60000);
  DWORD startedPid = 0;  // the program this guard started, while its lock is awaited
  int relockAttempt = 0;
  bool quit = false;
  for (;;) {
    if (!trimmed && cover.ReadyMade()) {
      SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
      trimmed = true;
    }
    const DWORD poll = cover.Shown() || !trimmed               ? kRelockPollMs
                       : ReadShared(state->locked) != 0 ? kLockedPollMs
                                                          : kAnswerCheckMs;
    const bool ended = WaitProcessOrMessage(program.get(), poll, &quit);
    if (quit) break;
    if (cover.Shown() && GuardCoverCanGo(static_cast<uint32_t>(ReadShared(state->lockInPlace)), startedPid)) {
      cover.Hide();
      WriteShared(state->relocking, 0);
      relockAttempt = 0;
      startedPid = 0;
    }
    cover.HoldKeyboard();

    // The lock in place is asked whether it answers; the cover goes up over
    // a silent one and comes down when it answers again; a lock silent too
    // long is ended and relocked below as after a kill.
    const bool lockInPlace = ReadShared(state->locked) != 0 &&
                             static_cast<DWORD>(ReadShared(state->lockInPlace)) == watchedPid && watchedPid != 0;
    answers.Watch(!ended && lockInPlace && (silent || !cover.Shown()) ? watchedPid : 0);
    if (!ended) {
      const SilenceAction silence = OnSilence(answers.SilentMs(static_cast<DWORD>(ReadShared(state->pauseUntil))));
      if (silent && silence == SilenceAction::None) {
        cover.Hide();
        silent = false;
      } else if (!silent && silence != SilenceAction::None && !cover.Shown()) {
        cover.Show(ReadShared(state->lockAllKeys) != 0);
        silent = true;
      } else if (silent && silence == SilenceAction::End) {
        // Still watched (and still silent) until its end is seen below.
        TerminateProcess(program.get(), 1);
      }
    }
    if (!ended) continue;
    silent = false;

    GuardView view = ReadGuardView(*state);
    // The program this guard started to relock ended before its lock was in place.
    if (cover.Shown()) view.locked = true;
    const GuardAction action = OnProgramEnded(view, view.locked || quietRestarts.Take(GetTickCount()));
    program.reset();
    if (action == GuardAction::EndGuard || action == GuardAction::GiveUp) break;

    const bool relock = action == GuardAction::Relock;
    if (relock) {
      cover.Show(ReadShared(state->lockAllKeys) != 0);
      WriteShared(state->lockInPlace, 0);
      WriteShared(state->relocking, 1);
      // A program that ends at every start is started less and less often; the cover stays.
      const DWORD delay = RelockDelayMs(relockAttempt++);
      const DWORD start = GetTickCount();
      while (!quit && GetTickCount() - start < delay)
        WaitProcessOrMessage(nullptr, delay - (GetTickCount() - start), &quit);
      if (quit) break;
    }
    DWORD pid = 0;
    for (;;) {
      program.reset(StartWithGuardState(kGuardedSwitch, relock ? L"/StartupLock" : L"", &pid));
      if (program || !relock) break;
      // Could not start the program: the cover stays, the next try comes after a wait.
      WaitProcessOrMessage(nullptr, RelockDelayMs(relockAttempt++), &quit);
      if (quit) break;
    }
    if (!program) break;
    watchedPid = pid;
    startedPid = relock ? pid : 0;
    cover.LetThrough(startedPid);
  }
  return 0;
}

bool JoinGuard(const std::optional<GuardHandoff>& handoff, bool startupLock) {
  ProtectOwnProcess();
  UniqueKernelHandle guard;
  bool handed = false;
  if (handoff && OpenGuardState(HandedHandle(handoff->state))) {
    handed = true;
    guard.reset(HandedPeer(handoff->peer));  // null when it has ended meanwhile: a new one is started
  }
  if (!handed && !OpenGuardState(nullptr)) return false;
  GuardShared* state = SharedGuardState();
  const bool relockUnderWay = handed && ReadShared(state->relocking) != 0;
  WriteShared(state->standDown, 0);
  if (startupLock) {
    // Locked from the first moment: an end before the lock comes is relocked, not restarted unlocked.
    WriteShared(state->lockInPlace, 0);
    WriteShared(state->locked, 1);
  } else if (!relockUnderWay) {
    WriteShared(state->locked, 0);
    WriteShared(state->lockInPlace, 0);
    WriteShared(state->lockRecord, 0);
    ClearAttemptLog(*state);
  }
  auto link = std::make_unique<GuardLink>();
  if (link->Create()) {
    link->AdoptOrStart(std::move(guard));
    Link() = std::move(link);
  }
  return relockUnderWay;
}

bool TakeLockRecord() {
  GuardShared* state = SharedGuardState();
  std::vector<uint8_t> bytes;
  if (!state || !ReadLockRecord(*state, bytes)) return false;
  const ConfigRecord record = DecodeConfig(bytes, SystemAnsiCodec());
  if (record.Signature != kConfigSignature || record.GridSize > 2 ||
      !StoredPatternUsable(record.Pattern, (record.GridSize + 3) * (record.GridSize + 3))) {
    return false;
  }
  Config = record;
  return true;
}

std::optional<AttemptLog> TakeAttemptLog() {
  GuardShared* state = SharedGuardState();
  AttemptLog kept;
  if (!state || !ReadAttemptLog(*state, kept)) return std::nullopt;
  return RestoredAttemptLog(kept, Config);
}

void LeaveGuard() {
  // The program's own exit. A start to lock that ends before its lock has
  // begun (an exit from the tray while the settings were open) is no lock to
  // keep; a lock that is up stays locked for the guard, whatever ended it.
  if (GuardShared* state = SharedGuardState()) {
    if (!LockState.IsLocked && !LockState.LockTransition) WriteShared(state->locked, 0);
    WriteShared(state->standDown, 1);
  }
  Link().reset();
}

void ReportLockToGuard(bool locked, bool inPlace) {
  GuardShared* state = SharedGuardState();
  if (!state) return;
  if (locked && !inPlace) {
    ConfigRecord record = Config;
    record.Signature = kConfigSignature;
    const auto bytes = EncodeConfig(record, SystemAnsiCodec());
    WriteLockRecord(*state, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  WriteShared(state->lockAllKeys, Config.LockKeyboard != 0 ? 1 : 0);
  WriteShared(state->locked, locked ? 1 : 0);
  WriteShared(state->lockInPlace, inPlace ? static_cast<LONG>(GetCurrentProcessId()) : 0);
  if (!locked) {
    WriteShared(state->lockRecord, 0);
    ClearAttemptLog(*state);
  }
}

void ReportAttemptsToGuard(const AttemptLog& log) {
  if (GuardShared* state = SharedGuardState()) WriteAttemptLog(*state, log);
}

int QuitRunningProgram(unsigned long waitMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    const HWND link = FindWindowW(kLinkClass, nullptr);
    if (!link) return 0;
    DWORD pid = 0;
    GetWindowThreadProcessId(link, &pid);
    UniqueKernelHandle program(OpenProcess(SYNCHRONIZE, FALSE, pid));
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(link, kQuitMsg, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer)) return 2;
    if (answer == 0) {
      // An older program: its guard read a stand-down from a named state; the caller then ends both.
      UniqueKernelHandle old(OpenFileMappingW(FILE_MAP_WRITE, FALSE, L"Local\\Padlume.Guard"));
      auto* fields = old ? static_cast<volatile LONG*>(MapViewOfFile(old.get(), FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
      if (!fields) return 2;
      WriteShared(fields[4], 1);
      UnmapViewOfFile(const_cast<LONG*>(fields));
      return 0;
    }
    if (answer == kQuitEnding) {
      // Ended within a while, as the tray's exit ends it.
      if (program && WaitForSingleObject(program.get(), 10000) != WAIT_OBJECT_0) return 2;
      return 0;
    }
    // Locked: asked again until the unlock, within the time given.
    if (GetTickCount() - start >= waitMs) return 1;
    Sleep(250);
  }
}
