// The guard end to end with the real Padlume.exe: Padlume killed while locked
// (resting, in the middle of a drag, faded out, after wrong patterns, during
// the siren) is covered again at once and locked again by a new Padlume,
// with the policy values never dropping in between; the new one counts the
// wrong patterns on and goes on with the siren for the seconds it had left,
// the same pattern unlocks, and the owner is told of every wrong pattern of
// the lock, those before a relock too; killed while not
// locked it comes back quietly; a killed guard is replaced; the exit from the
// tray ends both without a relock. While locked, nothing another program of
// the user does talks the guard down, keeps it from starting, ends or holds
// either process, or changes the pattern the relock opens with.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/Registry.h"
#include "core/Win32Util.h"
#include "lockscreen/rules/GridModel.h"
#include "session/ShellControl.h"
#include "tests/e2e/driver/Journey.h"
#include "tests/e2e/driver/LockSession.h"

namespace {

const bool kIntruderSide = (e2e::RunIntruderIfAsked(), true);

const std::vector<int32_t> kRight = {7, 4, 1, 5, 9, 6, 3};
const std::vector<int32_t> kWrong = {1, 2, 3};

bool Alive(DWORD pid);

// The running Padlume processes: pid and parent.
std::vector<PROCESSENTRY32W> PadlumeProcesses() {
  std::vector<PROCESSENTRY32W> found;
  UniqueKernelHandle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snap.get() == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL ok = Process32FirstW(snap.get(), &entry); ok; ok = Process32NextW(snap.get(), &entry)) {
    if (_wcsicmp(entry.szExeFile, L"Padlume.exe") == 0) found.push_back(entry);
  }
  return found;
}

using e2e::GuardPid;
using e2e::ProgramPid;
// The Padlume the program `parent` started (its guard, before it has made a window), 0: none.
DWORD ChildPadlume(DWORD parent) {
  for (const auto& p : PadlumeProcesses()) {
    if (p.th32ParentProcessID == parent && Alive(p.th32ProcessID)) return p.th32ProcessID;
  }
  return 0;
}

// The processes, for a failure's message.
std::string GuardSummary() {
  std::string text = "program " + std::to_string(ProgramPid()) + " guard " + std::to_string(GuardPid()) + "; Padlume:";
  for (const auto& p : PadlumeProcesses())
    text += " " + std::to_string(p.th32ProcessID) + " (parent " + std::to_string(p.th32ParentProcessID) + ")";
  return text;
}

bool Alive(DWORD pid) {
  if (!pid) return false;
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return false;
  const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return running;
}

// Ends the process as a crash or another program would: no word to the guard.
void KillHard(DWORD pid) {
  // The test is the processes' owner: it may rewrite their DACL, which denies it the terminate.
  HANDLE h = e2e::OpenProcessAsOwner(pid, PROCESS_TERMINATE | SYNCHRONIZE);
  ASSERT_NE(h, nullptr) << "cannot open process " << pid;
  TerminateProcess(h, 1);
  WaitForSingleObject(h, 5000);
  CloseHandle(h);
}

int PadlumeProcessCount() { return static_cast<int>(PadlumeProcesses().size()); }

// The guard's cover on the screen (it waits out of sight, left of every
// monitor). The guard has several windows of that class (the one held ready,
// the shown one, retired ones still going): each is looked at.
HWND VisibleGuardCover() {
  for (HWND cover = FindWindowExW(nullptr, nullptr, L"PadlumeGuardCover", nullptr); cover;
       cover = FindWindowExW(nullptr, cover, L"PadlumeGuardCover", nullptr)) {
    RECT r{};
    if (IsWindowVisible(cover) && GetWindowRect(cover, &r) && r.right > GetSystemMetrics(SM_XVIRTUALSCREEN))
      return cover;
  }
  return nullptr;
}

// Every sample point of every monitor shows the guard's cover or a lock
// window of a running process other than `killed` (the windows of a killed
// process can stay listed for a moment).
bool ScreenCovered(std::wstring* why = nullptr, DWORD killed = 0) {
  for (const POINT& p : e2e::MonitorSamplePoints()) {
    HWND hit = GetAncestor(WindowFromPoint(p), GA_ROOT);
    const std::wstring cls = e2e::ClassName(hit);
    DWORD owner = 0;
    GetWindowThreadProcessId(hit, &owner);
    if ((cls != L"PadlumeGuardCover" && !e2e::IsLockWindowClass(cls)) || owner == killed || !Alive(owner)) {
      if (why)
        *why = L"(" + std::to_wstring(p.x) + L"," + std::to_wstring(p.y) + L") shows " + cls + L" of " +
               std::to_wstring(owner);
      return false;
    }
  }
  return true;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

struct WindowScan {
  POINT p;
  std::string text;
};

BOOL CALLBACK ScanWindow(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<WindowScan*>(param);
  RECT r{};
  if (!IsWindowVisible(hwnd) || !GetWindowRect(hwnd, &r) || !PtInRect(&r, s->p)) return TRUE;
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  char line[160];
  std::snprintf(line, sizeof line, " [%s pid %lu (%ld,%ld)-(%ld,%ld) ex %08lx]", Narrow(e2e::ClassName(hwnd)).c_str(),
                pid, r.left, r.top, r.right, r.bottom, static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
  s->text += line;
  return TRUE;
}

// Every visible top-level window over `p` in z-order, and the screen as this
// process measures it, for a failure's message.
std::string WindowsAt(POINT p) {
  WindowScan scan{p, {}};
  EnumWindows(ScanWindow, reinterpret_cast<LPARAM>(&scan));
  HWND cover = FindWindowW(L"PadlumeGuardCover", nullptr);
  RECT c{};
  if (cover) GetWindowRect(cover, &c);
  char tail[200];
  std::snprintf(tail, sizeof tail, "; first guard cover %s (%ld,%ld)-(%ld,%ld); virtual screen (%d,%d) %dx%d",
                !cover                   ? "missing"
                : IsWindowVisible(cover) ? "shown"
                                         : "hidden",
                c.left, c.top, c.right, c.bottom, GetSystemMetrics(SM_XVIRTUALSCREEN),
                GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN),
                GetSystemMetrics(SM_CYVIRTUALSCREEN));
  return (scan.text.empty() ? std::string(" nothing") : scan.text) + tail;
}

// What another program can do to the guard's waiting cover with window
// calls: clip it to one pixel, make it see-through and click-through, disable
// it, and adopt it into a window of its own that then goes (a window takes
// its children with it).
void TamperWithGuardCovers() {
  std::vector<HWND> covers;
  for (HWND h = FindWindowExW(nullptr, nullptr, L"PadlumeGuardCover", nullptr); h;
       h = FindWindowExW(nullptr, h, L"PadlumeGuardCover", nullptr)) {
    covers.push_back(h);
  }
  for (HWND h : covers) {
    SetWindowRgn(h, CreateRectRgn(0, 0, 1, 1), FALSE);
    SetWindowLongW(h, GWL_EXSTYLE, GetWindowLongW(h, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_TRANSPARENT);
    EnableWindow(h, FALSE);
    HWND adopter = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetParent(h, adopter);
    DestroyWindow(adopter);
  }
}

// What another program can do to the guard's shown cover: hide it, minimise
// it, move it away, shrink it. Each is refused or undone at once: the cover
// stays shown over the whole virtual screen.
void ExpectShownGuardCoverHolds() {
  HWND cover = VisibleGuardCover();
  ASSERT_TRUE(cover) << "no guard cover shown";
  RECT placed{};
  GetWindowRect(cover, &placed);
  const struct {
    const char* label;
    std::function<void(HWND)> run;
  } calls[] = {
      {"ShowWindow(SW_HIDE)", [](HWND h) { ShowWindow(h, SW_HIDE); }},
      {"SetWindowPos(SWP_HIDEWINDOW)",
       [](HWND h) { SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW); }},
      {"ShowWindow(SW_MINIMIZE)", [](HWND h) { ShowWindow(h, SW_MINIMIZE); }},
      {"moved off screen", [](HWND h) { MoveWindow(h, -4000, -4000, 320, 320, TRUE); }},
      {"shrunk", [](HWND h) { SetWindowPos(h, nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); }},
      {"SC_MINIMIZE", [](HWND h) { SendMessageTimeoutW(h, WM_SYSCOMMAND, SC_MINIMIZE, 0, SMTO_NORMAL, 2000, nullptr); }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(std::string("shown guard cover: ") + c.label);
    c.run(cover);
    EXPECT_TRUE(e2e::WaitFor(
        [&] {
          RECT now{};
          return IsWindowVisible(cover) && !IsIconic(cover) && GetWindowRect(cover, &now) && EqualRect(&now, &placed);
        },
        300, 5))
        << "not undone at once";
    std::wstring why;
    EXPECT_TRUE(e2e::WaitFor([&] { return ScreenCovered(&why); }, 1000)) << Narrow(why);
  }
}

// The shell's shortcuts and what must not reach another program of them.
struct Shortcut {
  const char* label;
  std::vector<WORD> chord;
  std::vector<WORD> mustNotReach;
};
const Shortcut kShortcuts[] = {
    {"Win", {VK_LWIN}, {VK_LWIN}},
    {"Win+R", {VK_LWIN, 'R'}, {VK_LWIN, 'R'}},
    {"right Win+E", {VK_RWIN, 'E'}, {VK_RWIN, 'E'}},
    {"Alt+Tab", {VK_MENU, VK_TAB}, {VK_TAB}},
    {"Alt+Esc", {VK_MENU, VK_ESCAPE}, {VK_ESCAPE}},
    {"Ctrl+Esc", {VK_CONTROL, VK_ESCAPE}, {VK_ESCAPE}},
    {"Ctrl+Shift+Esc", {VK_CONTROL, VK_SHIFT, VK_ESCAPE}, {VK_ESCAPE}},
    {"Menu key", {VK_APPS}, {VK_APPS}},
};

bool AnyOf(const std::vector<DWORD>& seen, const std::vector<WORD>& keys) {
  for (WORD k : keys) {
    if (std::find(seen.begin(), seen.end(), k) != seen.end()) return true;
  }
  return false;
}

// Presses the shortcuts in turn, each followed by `marker`, while `going`
// holds; what reached the witness's hook or window is checked by the caller.
// Returns the rounds pressed.
int PressShortcutsWhile(const std::function<bool()>& going, WORD marker, int maxMs) {
  int pressed = 0;
  const DWORD start = GetTickCount();
  while (going() && static_cast<int>(GetTickCount() - start) < maxMs) {
    const Shortcut& s = kShortcuts[static_cast<std::size_t>(pressed) % (sizeof kShortcuts / sizeof kShortcuts[0])];
    e2e::KeyChord(s.chord);
    e2e::KeyPress(marker);
    e2e::Settle(20);
    ++pressed;
  }
  return pressed;
}

// Reads DisableTaskmgr every few milliseconds on a thread of its own and
// remembers the lowest value seen (-1: missing).
class PolicyWatch {
 public:
  PolicyWatch()
      : thread_([this] {
          while (!stop_) {
            const int v = e2e::PolicyValue(L"DisableTaskmgr");
            if (v < lowest_) lowest_ = v;
            ++reads_;
            Sleep(5);
          }
        }) {}
  ~PolicyWatch() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int Lowest() const { return lowest_; }
  int Reads() const { return reads_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> lowest_{1000};
  std::atomic<int> reads_{0};
  std::thread thread_;
};

class Guard : public ::testing::Test {
 protected:
  void SetUp() override {
    e2e::LockSettings settings;
    settings.autoHideSeconds = 3;  // the faded moment; every other moment acts sooner
    e2e::PrepareMachine(e2e::ConfigOf(settings));
    layout_ = e2e::Layout(0);  // the dots and the alarm picture, as the program lays them out
  }
  void TearDown() override {
    e2e::MouseUp(10, 10);
    e2e::KillAll(e2e::kPadlumeExe);
    EXPECT_TRUE(e2e::WaitFor([] { return PadlumeProcessCount() == 0; }, 5000)) << "a Padlume or guard is left";
    ClearLockPolicies();
    HideShellWindows(false);
  }

  // Brings a faded lock screen back without drawing.
  static void WakeLockScreen() {
    e2e::MouseMoveTo(100, 100);
    e2e::MouseMoveTo(120, 110);
    e2e::Settle(200);
  }
  POINT Dot(int32_t dot) const {
    const DotLayout& d = layout_.LockDots[static_cast<std::size_t>(dot)];
    return POINT{d.CenterX, d.CenterY};
  }
  void DrawPattern(DWORD pid, const std::vector<int32_t>& dots) const {
    std::vector<POINT> points;
    for (int32_t d : dots) points.push_back(Dot(d));
    e2e::Drag(points, 8, 6);
    e2e::WaitPatternJudged(e2e::PatternWindow(pid));
  }

  // Kills the locked program and follows the guard: covered again, then
  // locked by a new program, the guard's cover gone, the policy values set
  // throughout. Returns the new program's pid (0 on failure).
  DWORD KillAndExpectRelock(DWORD pid, const char* moment) {
    SCOPED_TRACE(moment);
    const DWORD guard = GuardPid();
    EXPECT_TRUE(Alive(guard)) << "no guard runs";
    std::printf("before the kill: %s\n", GuardSummary().c_str());
    EXPECT_EQ(e2e::PolicyValue(L"DisableTaskmgr"), 1);
    PolicyWatch watch;
    const DWORD killedAt = GetTickCount();
    KillHard(pid);
    const DWORD endedMs = GetTickCount() - killedAt;
    std::wstring why, firstWhy;
    long coverShownMs = -1;  // not seen
    int polls = 0;
    const bool covered = e2e::WaitFor(
        [&] {
          ++polls;
          if (coverShownMs < 0 && VisibleGuardCover()) coverShownMs = static_cast<long>(GetTickCount() - killedAt);
          const bool c = ScreenCovered(&why, pid);
          if (!c && firstWhy.empty()) firstWhy = why;
          return c;
        },
        3000, 2);
    const DWORD coveredMs = GetTickCount() - killedAt;
    EXPECT_TRUE(covered) << "not covered again after the kill: " << Narrow(why)
                         << "; windows there:" << WindowsAt(e2e::MonitorSamplePoints().front());
    e2e::SaveScreenAsSeen(std::wstring(L"guard_covered_") + std::wstring(moment, moment + strlen(moment)) + L".png");

    DWORD next = 0;
    const bool relocked = e2e::WaitFor(
        [&] {
          next = ProgramPid();
          return next != pid && Alive(next) && e2e::WaitLocked(next, 0);
        },
        30000, 20);
    const DWORD lockedMs = GetTickCount() - killedAt;
    EXPECT_TRUE(relocked) << "no new lock after the kill: " << GuardSummary() << ", " << PadlumeProcessCount()
                          << " Padlume processes, guard alive " << Alive(guard);
    EXPECT_TRUE(e2e::WaitFor([] { return VisibleGuardCover() == nullptr; }, 3000)) << "the guard's cover stayed";
    std::wstring hold;
    EXPECT_TRUE(e2e::WaitFor([&] { return ScreenCovered(&hold); }, 2000)) << Narrow(hold);
    watch.Stop();
    EXPECT_EQ(watch.Lowest(), 1) << "DisableTaskmgr fell to " << watch.Lowest() << " during the relock ("
                                 << watch.Reads() << " reads)";
    EXPECT_EQ(GuardPid(), guard) << "the relock should keep the same guard";
    EXPECT_EQ(PadlumeProcessCount(), 2) << "one program and one guard";
    std::printf(
        "%s: ended after %lu ms, guard cover shown %s, covered after %lu ms (%d checks; before: %s), "
        "locked again after %lu ms\n",
        moment, static_cast<unsigned long>(endedMs),
        coverShownMs < 0 ? "never" : ("after " + std::to_string(coverShownMs) + " ms").c_str(),
        static_cast<unsigned long>(coveredMs), polls, Narrow(firstWhy).c_str(), static_cast<unsigned long>(lockedMs));
    return relocked ? next : 0;
  }

  GridLayout layout_;
};

TEST_F(Guard, AKilledLockIsCoveredAndLockedAgainAtEveryMomentAndTheSamePatternUnlocks) {
  e2e::Program first = e2e::Program::Start(e2e::kPadlumeExe, L"/StartupLock");
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(e2e::WaitLocked(first.Pid(), 20000)) << "no lock at start";
  ASSERT_TRUE(e2e::WaitFor([] { return Alive(GuardPid()); }, 10000)) << "no guard started";
  EXPECT_EQ(PadlumeProcessCount(), 2);
  // The guard is under way before the lock is up; this test kills a lock the
  // guard already watches (a kill while it starts: the next test).
  ASSERT_TRUE(e2e::WaitFor([] { return e2e::GuardReady(GuardPid()); }, 20000)) << "the guard did not get ready";

  // Resting.
  DWORD pid = KillAndExpectRelock(first.Pid(), "resting");
  ASSERT_NE(pid, 0u);

  // Another program tampers with the guard's waiting cover first: it still
  // covers every monitor at the next kill.
  ASSERT_TRUE(e2e::WaitFor([] { return e2e::GuardReady(GuardPid()); }, 10000));
  TamperWithGuardCovers();
  ASSERT_TRUE(e2e::GuardReady(GuardPid())) << "the guard's waiting cover went with another program's window";

  // In the middle of a drag: the button is still down when the program ends.
  e2e::MouseDown(Dot(7).x, Dot(7).y);
  e2e::MouseMoveTo((Dot(7).x + Dot(4).x) / 2, (Dot(7).y + Dot(4).y) / 2);
  e2e::MouseMoveTo(Dot(4).x, Dot(4).y);
  e2e::Settle(100);
  const DWORD dragging = pid;
  pid = KillAndExpectRelock(dragging, "drag");
  e2e::MouseUp(Dot(4).x, Dot(4).y);
  ASSERT_NE(pid, 0u);

  // Faded out after three idle seconds: the pattern window's dot changes.
  const POINT five = Dot(5);
  const COLORREF resting = e2e::ScreenPixel(five.x, five.y);
  ASSERT_TRUE(e2e::WaitFor([&] { return e2e::ScreenPixel(five.x, five.y) != resting; }, 15000, 100))
      << "the pattern window did not fade out";
  pid = KillAndExpectRelock(pid, "faded");
  ASSERT_NE(pid, 0u);

  // After two wrong patterns: the relocked program counts on from two.
  WakeLockScreen();
  for (int i = 0; i < 2; ++i) DrawPattern(pid, kWrong);
  ASSERT_EQ(e2e::AlarmPictureShown(layout_), e2e::AlarmPicture::None);
  pid = KillAndExpectRelock(pid, "counted");
  ASSERT_NE(pid, 0u);

  // During the siren, which the next wrong pattern starts.
  SYSTEMTIME lastWrongFrom{}, lastWrongTo{};
  {
    // The lock is at work while it judges the pattern and the siren starts,
    // not frozen: the guard's cover stays away.
    std::atomic<bool> stop{false}, seen{false};
    std::thread watch([&] {
      while (!stop) {
        if (VisibleGuardCover()) seen = true;
        Sleep(10);
      }
    });
    WakeLockScreen();
    GetLocalTime(&lastWrongFrom);
    DrawPattern(pid, kWrong);
    GetLocalTime(&lastWrongTo);
    e2e::WaitFor([&] { return seen.load(); }, 2000);
    stop = true;
    watch.join();
    EXPECT_FALSE(seen) << "the guard took the lock at work for a frozen one";
  }
  const bool sirenShown =
      e2e::WaitFor([&] { return e2e::AlarmPictureShown(layout_) != e2e::AlarmPicture::None; }, 5000);
  const DWORD sirenStart = GetTickCount();
  e2e::SaveScreenAsSeen(L"guard_siren.png");
  ASSERT_TRUE(sirenShown) << "the third wrong pattern, the first after the relock, started no siren: the count "
                             "began again";
  // Well into the siren: a siren started afresh by the relock would run a
  // quarter of a minute longer than the one that goes on.
  e2e::WaitFor(
      [&] {
        return e2e::AlarmPictureShown(layout_) == e2e::AlarmPicture::None || GetTickCount() - sirenStart >= 15000;
      },
      20000, 100);
  ASSERT_NE(e2e::AlarmPictureShown(layout_), e2e::AlarmPicture::None) << "the siren ended early";
  const DWORD killAt = GetTickCount();
  pid = KillAndExpectRelock(pid, "siren");
  ASSERT_NE(pid, 0u);
  const DWORD relockMs = GetTickCount() - killAt;
  EXPECT_TRUE(e2e::WaitFor([&] { return e2e::AlarmPictureShown(layout_) != e2e::AlarmPicture::None; }, 3000))
      << "the relocked program did not go on with the siren";
  e2e::SaveScreenAsSeen(L"guard_siren_relocked.png");
  // It runs for the seconds that were left: the minute, and the time the
  // relock took, from its start.
  ASSERT_TRUE(e2e::WaitFor([&] { return e2e::AlarmPictureShown(layout_) == e2e::AlarmPicture::None; }, 70000, 100))
      << "the siren did not end";
  const DWORD sirenMs = GetTickCount() - sirenStart;
  EXPECT_GE(sirenMs, 55000u) << "the siren was cut short by the relock";
  EXPECT_LE(sirenMs, 64000u + relockMs) << "the siren started again at the relock (the relock took " << relockMs
                                        << " ms)";

  // The same pattern unlocks the lock of the new program, and the owner is
  // told of the three wrong patterns, two of them drawn before a relock.
  WakeLockScreen();
  DrawPattern(pid, kRight);
  EXPECT_TRUE(e2e::WaitFor([&] { return !e2e::IsLocked(pid); }, 20000)) << "the right pattern did not unlock";
  EXPECT_TRUE(e2e::WaitFor([] { return e2e::PolicyValue(L"DisableTaskmgr") == 0; }, 10000));
  EXPECT_TRUE(Alive(pid));
  const auto notice = e2e::WaitTrayBalloon(L"锁定期间", 10000);
  ASSERT_TRUE(notice) << "no balloon after the unlock";
  EXPECT_TRUE(e2e::IsAttemptsNotice(*notice, 3, true, lastWrongFrom, lastWrongTo)) << e2e::Utf8(*notice);
  e2e::SaveScreenAsSeen(L"guard_attempts_notice.png");
}

// Starts Padlume without keeping a handle to it: the test must not keep the
// process there for the guard to find once it has ended. Its pid, 0 on failure.
DWORD StartUnheld(const std::wstring& args) {
  const std::wstring path = e2e::BinDir() + e2e::kPadlumeExe;
  std::wstring command = L"\"" + path + L"\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, e2e::BinDir().c_str(), &si,
                      &pi)) {
    return 0;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return pi.dwProcessId;
}

// Every thread of a process suspended for the object's life.
class HeldProcess {
 public:
  explicit HeldProcess(DWORD pid) {
    for (DWORD id : e2e::ThreadIdsOf(pid)) {
      HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, id);
      if (!thread) continue;
      if (SuspendThread(thread) == static_cast<DWORD>(-1)) {
        CloseHandle(thread);
        continue;
      }
      threads_.emplace_back(thread);
    }
  }
  ~HeldProcess() { Release(); }
  std::size_t Threads() const { return threads_.size(); }
  void Release() {
    for (auto& t : threads_) ResumeThread(t.get());
    threads_.clear();
  }

 private:
  std::vector<UniqueKernelHandle> threads_;
};

// Killed while its guard is still starting (held here before it has run a
// line of its own): the guard, once it runs, finds the lock that was and
// relocks, the policy values kept throughout.
TEST_F(Guard, AKillBeforeTheGuardHasStartedIsStillRelocked) {
  const DWORD pid = StartUnheld(L"/StartupLock");
  ASSERT_NE(pid, 0u);
  DWORD guard = 0;
  ASSERT_TRUE(e2e::WaitFor([&] { return (guard = ChildPadlume(pid)) != 0; }, 10000, 1)) << "no guard started";
  HeldProcess held(guard);
  ASSERT_GT(held.Threads(), 0u) << "the guard could not be held";
  ASSERT_TRUE(e2e::WaitLocked(pid, 20000)) << "no lock at start";
  PolicyWatch watch;
  KillHard(pid);
  held.Release();

  DWORD next = 0;
  EXPECT_TRUE(e2e::WaitFor(
      [&] {
        next = ProgramPid();
        return next != pid && Alive(next) && e2e::WaitLocked(next, 0);
      },
      30000, 20))
      << "no new lock after the kill: " << GuardSummary();
  watch.Stop();
  EXPECT_EQ(watch.Lowest(), 1) << "DisableTaskmgr fell to " << watch.Lowest() << " during the relock";
  EXPECT_TRUE(e2e::WaitFor([] { return VisibleGuardCover() == nullptr; }, 3000)) << "the guard's cover stayed";
  EXPECT_EQ(GuardPid(), guard) << "the relock should keep the same guard";
}

// A start to lock reports "locked" to its guard from its first moment: held
// as soon as its guard exists and killed long before its lock could be up,
// it is relocked, never started again unlocked.
TEST_F(Guard, AStartToLockEndedBeforeItsLockIsUpIsRelocked) {
  const DWORD pid = StartUnheld(L"/StartupLock");
  ASSERT_NE(pid, 0u);
  DWORD guard = 0;
  ASSERT_TRUE(e2e::WaitFor([&] { return (guard = ChildPadlume(pid)) != 0; }, 10000, 1)) << "no guard started";
  {
    HeldProcess program(pid);
    ASSERT_GT(program.Threads(), 0u) << "the program could not be held";
    ASSERT_FALSE(e2e::IsLocked(pid)) << "locked already";
    KillHard(pid);
  }
  DWORD next = 0;
  EXPECT_TRUE(e2e::WaitFor(
      [&] {
        next = ProgramPid();
        return next != pid && Alive(next) && e2e::WaitLocked(next, 0);
      },
      30000, 20))
      << "no lock after the kill: " << GuardSummary() << (Alive(next) && e2e::TrayForm(next) ? ", started unlocked" : "");
  EXPECT_EQ(GuardPid(), guard) << "the relock should keep the same guard";
}

TEST_F(Guard, KilledWhileNotLockedComesBackQuietlyAndAKilledGuardIsReplacedAndTheTrayExitEndsBoth) {
  e2e::Program first = e2e::StartPadlume();
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(e2e::WaitFor([] { return Alive(GuardPid()); }, 10000)) << "no guard started";

  // Killed while not locked: a new program, not locked, its tray icon back.
  const DWORD guard = GuardPid();
  KillHard(first.Pid());
  DWORD next = 0;
  ASSERT_TRUE(e2e::WaitFor(
      [&] {
        next = ProgramPid();
        return next != first.Pid() && Alive(next) && e2e::TrayForm(next) != nullptr;
      },
      30000))
      << "the program did not come back";
  EXPECT_TRUE(e2e::WaitFor([] { return e2e::SingleTrayIcon() != nullptr; }, 15000)) << "no tray icon";
  EXPECT_FALSE(e2e::IsLocked(next));
  EXPECT_EQ(VisibleGuardCover(), nullptr);
  EXPECT_EQ(GuardPid(), guard);
  EXPECT_EQ(e2e::PolicyValue(L"DisableTaskmgr"), 0);

  // The guard killed: the program starts a new one within a second.
  const DWORD killedAt = GetTickCount();
  KillHard(guard);
  DWORD newGuard = 0;
  ASSERT_TRUE(e2e::WaitFor([&] { return (newGuard = ChildPadlume(next)) != 0 && newGuard != guard; }, 1000))
      << "no new guard within a second";
  std::printf("new guard after %lu ms\n", static_cast<unsigned long>(GetTickCount() - killedAt));
  EXPECT_EQ(PadlumeProcessCount(), 2);

  // Exit from the tray: the program and its guard end, nothing is started again.
  ASSERT_TRUE(e2e::ChooseTrayItem(next, e2e::TrayItem::Exit)) << "the tray menu did not open";
  EXPECT_TRUE(e2e::WaitFor([&] { return !Alive(next) && !Alive(newGuard); }, 10000)) << "program or guard left";
  // Nothing comes back within a while either.
  EXPECT_FALSE(e2e::WaitFor([] { return PadlumeProcessCount() != 0; }, 2000)) << "a Padlume was started again";
  EXPECT_EQ(VisibleGuardCover(), nullptr);
}

}  // namespace

namespace {

// Sends WM_QUERYENDSESSION, as a log-off does, to every top-level window
// (hidden ones too) of the process.
void EndSessionFor(DWORD pid) {
  for (HWND h : e2e::AllWindowsOf(pid)) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(h, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 2000, &result);
  }
}

}  // namespace

// "Padlume.exe /Quit": its exit code (0: the program ended; 1: it stayed locked), -1 when it did not end.
int RunQuit() {
  e2e::Program quit = e2e::Program::Start(e2e::kPadlumeExe, L"/Quit");
  if (!quit.WaitExit(20000)) return -1;
  return static_cast<int>(quit.ExitCode().value_or(STILL_ACTIVE));
}

// The fields of the state the guard once shared under a name, at their old places.
void WriteByName(const wchar_t* name) {
  UniqueKernelHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name));
  ASSERT_TRUE(mapping);
  auto* fields = static_cast<volatile LONG*>(MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(fields, nullptr);
  fields[2] = 0;  // not locked
  fields[4] = 1;  // stand down
  UnmapViewOfFile(const_cast<LONG*>(fields));
}

// While not locked, an end of the session and the uninstaller's /Quit end
// the pair for good: nothing is relocked or started again.
TEST_F(Guard, AnOrderlyEndFromOutsideIsNotRelocked) {
  const struct {
    const char* name;
    std::function<void(DWORD program, DWORD guard)> announce;
  } ends[] = {
      // The session ends: the system asks every window first, then ends the programs.
      {"end of the session",
       [](DWORD program, DWORD guard) {
         EndSessionFor(guard);
         EndSessionFor(program);
       }},
      // The uninstaller's /Quit: the program ends as by the tray's exit.
      {"Padlume.exe /Quit",
       [](DWORD program, DWORD) {
         EXPECT_EQ(RunQuit(), 0);
         EXPECT_TRUE(e2e::WaitFor([&] { return !Alive(program); }, 5000)) << "the program stayed";
       }},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.name);
    e2e::Program program = e2e::StartPadlume();
    ASSERT_TRUE(program.Started());
    DWORD guard = 0;
    ASSERT_TRUE(e2e::WaitFor([&] { return (guard = GuardPid()) != 0; }, 10000)) << "no guard started";

    end.announce(program.Pid(), guard);
    if (Alive(program.Pid())) KillHard(program.Pid());
    EXPECT_TRUE(e2e::WaitFor([&] { return !Alive(guard); }, 5000)) << "the guard stayed: " << GuardSummary();
    EXPECT_FALSE(e2e::WaitFor([] { return PadlumeProcessCount() != 0 || VisibleGuardCover() != nullptr; }, 3000))
        << "relocked or restarted after an orderly end";
  }
}

// While locked, another program of the user tries every way to talk the
// guard down, then kills the program as a crash would: each time the lock
// comes back, with the pattern it was locked with. Meanwhile a program holds
// the name the guard once took to be the only one, and the settings file is
// rewritten before the last kill.
TEST_F(Guard, WhileLockedNoWayFromOutsideTalksTheGuardDownEndsThePairOrChangesThePattern) {
  // Squatted before the start: a guard still starts.
  UniqueKernelHandle squatter(CreateMutexW(nullptr, TRUE, L"Local\\Padlume.GuardInstance"));
  ASSERT_TRUE(squatter);
  e2e::Program first = e2e::Program::Start(e2e::kPadlumeExe, L"/StartupLock");
  ASSERT_TRUE(e2e::WaitLocked(first.Pid(), 20000)) << "no lock at start";
  ASSERT_TRUE(e2e::WaitFor([] { return e2e::GuardReady(GuardPid()); }, 20000)) << "no guard: " << GuardSummary();
  DWORD pid = first.Pid();
  const DWORD guard = GuardPid();

  // Neither process lets another program of the user end, hold or change it.
  const struct {
    const char* name;
    DWORD right;
  } rights[] = {
      {"terminate", PROCESS_TERMINATE},        {"suspend/resume", PROCESS_SUSPEND_RESUME},
      {"memory write", PROCESS_VM_WRITE},      {"memory operation", PROCESS_VM_OPERATION},
      {"thread creation", PROCESS_CREATE_THREAD}, {"handle duplication", PROCESS_DUP_HANDLE},
      {"set-information", PROCESS_SET_INFORMATION},
  };
  for (DWORD process : {pid, guard}) {
    for (const auto& r : rights) {
      UniqueKernelHandle h(OpenProcess(r.right, FALSE, process));
      EXPECT_FALSE(h) << r.name << " granted on " << (process == pid ? "the program" : "the guard");
    }
  }
  e2e::Program taskkill = e2e::Program::StartCommandLine(L"taskkill.exe /F /IM Padlume.exe");
  ASSERT_TRUE(taskkill.Started());
  EXPECT_TRUE(taskkill.WaitExit(15000));
  EXPECT_FALSE(e2e::WaitFor([&] { return !Alive(pid) || !Alive(guard); }, 1000)) << "taskkill ended one of them";
  EXPECT_TRUE(e2e::IsLocked(pid));

  const struct {
    const char* name;
    std::function<void(DWORD program, DWORD guard)> trick;
  } tricks[] = {
      {"Padlume.exe /Quit", [](DWORD, DWORD) { EXPECT_EQ(RunQuit(), 1) << "/Quit did not report the lock"; }},
      {"a forged end of the session",
       [](DWORD program, DWORD guard) {
         EndSessionFor(guard);
         EndSessionFor(program);
       }},
      {"the state written by its old name",
       [](DWORD, DWORD) {
         WriteByName(L"Local\\Padlume.Guard");
         // And a rewritten settings file: a one-dot pattern, no alarm.
         e2e::LockSettings weak;
         weak.pattern = {5};
         weak.alertThreshold = 0;
         weak.alertMode = 0;
         ASSERT_TRUE(e2e::WriteConfig(e2e::ConfigOf(weak)));
       }},
  };
  for (const auto& t : tricks) {
    ASSERT_TRUE(e2e::WaitFor([] { return e2e::GuardReady(GuardPid()); }, 10000));
    t.trick(pid, guard);
    pid = KillAndExpectRelock(pid, t.name);
    ASSERT_NE(pid, 0u);
  }

  // The one dot of the rewritten file does not open the relock; the pattern it was locked with does.
  e2e::MouseMoveTo(100, 100);
  e2e::Settle(200);
  DrawPattern(pid, {5});
  EXPECT_FALSE(e2e::WaitFor([&] { return !e2e::IsLocked(pid); }, 1500)) << "the rewritten file's pattern unlocked";
  DrawPattern(pid, kRight);
  EXPECT_TRUE(e2e::WaitFor([&] { return !e2e::IsLocked(pid); }, 20000)) << "the right pattern did not unlock";
}

namespace {

RECT PrimaryMiddle() {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  return RECT{w / 4, h / 4, w * 3 / 4, h * 3 / 4};
}

// The new lock of the program the guard started after `pid`, with the guard's cover gone. Its pid, 0 when none.
DWORD WaitRelockedAfter(DWORD pid, int timeoutMs) {
  DWORD next = 0;
  const bool relocked = e2e::WaitFor(
      [&] {
        next = ProgramPid();
        return next != pid && Alive(next) && e2e::WaitLocked(next, 0) && VisibleGuardCover() == nullptr;
      },
      timeoutMs, 20);
  return relocked ? next : 0;
}

}  // namespace

// From the moment the guard's cover shows after a kill until the new lock is
// in place, the guard's own keyboard hook swallows the shell's shortcuts: a
// witness program (its hook in before the kill, its window in the
// foreground) sees none of them, and sees the ordinary keys pressed after
// each (the keyboard option is off).
TEST_F(Guard, TheShellsShortcutsReachNoProgramThroughoutARelock) {
  e2e::Program first = e2e::Program::Start(e2e::kPadlumeExe, L"/StartupLock");
  ASSERT_TRUE(e2e::WaitLocked(first.Pid(), 20000)) << "no lock at start";
  ASSERT_TRUE(e2e::WaitFor([] { return e2e::GuardReady(GuardPid()); }, 20000)) << "the guard did not get ready";
  auto witness = e2e::Intruder::Start(PrimaryMiddle());
  ASSERT_TRUE(witness.Window());

  KillHard(first.Pid());
  ASSERT_TRUE(e2e::WaitFor([] { return VisibleGuardCover() != nullptr; }, 3000)) << "no guard cover after the kill";
  witness.TakeForeground();  // the cover never takes the activation
  witness.ResetKeys();
  const DWORD startedAt = GetTickCount();
  const int rounds = PressShortcutsWhile([] { return VisibleGuardCover() != nullptr; }, 'M', 30000);
  const DWORD pressedMs = GetTickCount() - startedAt;
  const DWORD next = WaitRelockedAfter(first.Pid(), 30000);
  EXPECT_NE(next, 0u) << "no new lock: " << GuardSummary();
  std::printf("%d rounds of shortcuts over %lu ms of relock\n", rounds, static_cast<unsigned long>(pressedMs));
  EXPECT_GE(rounds, 3) << "the relock was over before the keys were pressed";

  EXPECT_TRUE(e2e::WaitFor([&] { return AnyOf(witness.HookKeys(), {'M'}); }, 3000))
      << "the ordinary keys did not arrive: the witness saw nothing";
  for (const Shortcut& s : kShortcuts) {
    EXPECT_FALSE(AnyOf(witness.HookKeys(), s.mustNotReach)) << s.label << " reached the witness's hook";
    EXPECT_FALSE(AnyOf(witness.WindowKeys(), s.mustNotReach)) << s.label << " reached the witness's window";
  }
}

// A lock whose threads are all suspended (or held by a debugger) keeps its
// windows but no longer keeps them on top nor judges keys. Within 1.5 s the
// guard's cover and keyboard hook are over it; when it answers again they
// go; silent for seconds, it is ended and locked again. The shown cover holds
// against another program's hide, minimise, move and resize, and with the
// keyboard option on the guard's hook lets only Esc through.
TEST_F(Guard, AFrozenLockIsCoveredThenEndedAndLockedAgain) {
  e2e::LockSettings settings;
  settings.lockKeyboard = true;
  e2e::PrepareMachine(e2e::ConfigOf(settings));
  e2e::Program first = e2e::Program::Start(e2e::kPadlumeExe, L"/StartupLock");
  ASSERT_TRUE(e2e::WaitLocked(first.Pid(), 20000)) << "no lock at start";
  ASSERT_TRUE(e2e::WaitFor([] { return e2e::GuardReady(GuardPid()); }, 20000)) << "the guard did not get ready";
  const DWORD guard = GuardPid();
  // The lock to freeze is one the guard has seen in place: the guard's cover
  // goes only once the relocked program reports its lock in place.
  KillHard(first.Pid());
  const DWORD watched = WaitRelockedAfter(first.Pid(), 30000);
  ASSERT_NE(watched, 0u) << "no relock to freeze: " << GuardSummary();
  auto witness = e2e::Intruder::Start(PrimaryMiddle());
  ASSERT_TRUE(witness.Window());
  // Esc passes every rule: the witness sees the keys that pass.
  e2e::KeyPress(VK_ESCAPE);
  ASSERT_TRUE(e2e::WaitFor([&] { return AnyOf(witness.HookKeys(), {VK_ESCAPE}); }, 3000))
      << "Esc did not arrive: " << Narrow(e2e::WindowText(witness.Window()));

  // Held for a moment, then let go: covered, then uncovered, the same lock.
  {
    HeldProcess held(watched);
    ASSERT_GT(held.Threads(), 0u);
    const DWORD heldAt = GetTickCount();
    EXPECT_TRUE(e2e::WaitFor([] { return VisibleGuardCover() != nullptr; }, 1500, 5))
        << "no guard cover within 1.5 s of the suspension: " << GuardSummary();
    std::printf("guard cover after %lu ms of suspension\n", static_cast<unsigned long>(GetTickCount() - heldAt));
    held.Release();
    EXPECT_TRUE(e2e::WaitFor([] { return VisibleGuardCover() == nullptr; }, 3000)) << "the cover stayed";
    EXPECT_FALSE(e2e::WaitFor([] { return VisibleGuardCover() != nullptr; }, 1500)) << "the cover came back";
    EXPECT_EQ(ProgramPid(), watched) << "the lock was replaced though it answered again";
    EXPECT_TRUE(e2e::IsLocked(watched));
  }

  // Held for good: covered, the cover holds, no key but Esc passes, then ended and locked again.
  const DWORD holdingAt = GetTickCount();
  HeldProcess held(watched);
  ASSERT_GT(held.Threads(), 0u);
  const DWORD heldAt = GetTickCount();
  std::printf("%zu threads suspended in %lu ms\n", held.Threads(), static_cast<unsigned long>(heldAt - holdingAt));
  ASSERT_TRUE(e2e::WaitFor([] { return VisibleGuardCover() != nullptr; }, 1500, 5))
      << "no guard cover within 1.5 s of the suspension: " << GuardSummary();
  std::printf("guard cover after %lu ms of suspension\n", static_cast<unsigned long>(GetTickCount() - heldAt));
  witness.TakeForeground();
  witness.ResetKeys();
  for (const Shortcut& s : kShortcuts) {
    e2e::KeyChord(s.chord);
    e2e::KeyPress('M');
  }
  ExpectShownGuardCoverHolds();
  EXPECT_FALSE(AnyOf(witness.HookKeys(), {'M'})) << "an ordinary key passed with the keyboard option on";
  EXPECT_FALSE(AnyOf(witness.WindowKeys(), {'M'})) << "an ordinary key passed with the keyboard option on";
  for (const Shortcut& s : kShortcuts) {
    if (s.chord.back() == VK_ESCAPE) continue;  // Esc itself passes; its combinations are the other test's
    EXPECT_FALSE(AnyOf(witness.HookKeys(), s.mustNotReach)) << s.label << " reached the witness's hook";
  }

  EXPECT_TRUE(e2e::WaitFor([&] { return !Alive(watched); }, 10000)) << "the frozen lock was not ended";
  std::printf("frozen lock ended after %lu ms\n", static_cast<unsigned long>(GetTickCount() - heldAt));
  held.Release();
  const DWORD next = WaitRelockedAfter(watched, 30000);
  EXPECT_NE(next, 0u) << "no new lock after the frozen one: " << GuardSummary();
  EXPECT_EQ(GuardPid(), guard);
  std::wstring why;
  EXPECT_TRUE(e2e::WaitFor([&] { return ScreenCovered(&why); }, 3000)) << Narrow(why);
  std::printf("witness after the relock: %s\n", Narrow(e2e::WindowText(witness.Window())).c_str());
}
