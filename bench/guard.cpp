// The guard: Padlume.exe killed (TerminateProcess) at random moments while
// locked, 20 times and more; prints the median and worst time from the kill
// until every sample point of every monitor is covered again, and until the
// new Padlume's lock is in place; and the guard's memory at rest. Targets
// under Wine: covered again within 250 ms worst case. Run through scripts/bench.sh.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/driver/LockSession.h"

#include "bench/BenchClock.h"

namespace {

constexpr int kKills = 24;
using bench::Now;

bool Alive(DWORD pid) {
  HANDLE h = pid ? OpenProcess(SYNCHRONIZE, FALSE, pid) : nullptr;
  if (!h) return false;
  const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return running;
}

// Every sample point shows the guard's cover or a lock window of a running process other than `killed`.
bool Covered(DWORD killed) {
  for (const POINT& p : e2e::MonitorSamplePoints()) {
    HWND hit = GetAncestor(WindowFromPoint(p), GA_ROOT);
    const std::wstring cls = e2e::ClassName(hit);
    DWORD owner = 0;
    GetWindowThreadProcessId(hit, &owner);
    if (cls != L"PadlumeGuardCover" && cls != L"PadlumeCover" && cls != L"PadlumePattern" &&
        cls != L"PadlumeSecondaryCover") {
      return false;
    }
    if (owner == killed || !Alive(owner)) return false;
  }
  return true;
}

void Print(const char* what, const std::vector<double>& ms) {
  if (ms.empty()) {
    std::printf("  %-44s no samples\n", what);
    return;
  }
  std::printf("  %-44s median %7.1f ms   worst %7.1f ms   (%zu)\n", what, bench::Median(ms),
              *std::max_element(ms.begin(), ms.end()), ms.size());
}

}  // namespace

int main() {
  e2e::LockSettings settings;
  e2e::Padlume first = e2e::Padlume::Start(settings);
  if (!first.WaitLocked(20000)) {
    std::printf("Padlume did not lock\n");
    return 1;
  }
  if (!e2e::WaitFor([] { return Alive(e2e::GuardPid()); }, 10000) ||
      !e2e::WaitFor([] { return e2e::GuardReady(e2e::GuardPid()); }, 20000)) {
    std::printf("no guard\n");
    return 1;
  }
  e2e::Settle(3000);
  const e2e::MemoryUse guard = e2e::ProcessMemory(e2e::GuardPid());
  std::printf("guard at rest: working set %.1f MiB, private bytes %.1f MiB\n", guard.workingSet / 1048576.0,
              guard.privateBytes / 1048576.0);

  std::mt19937 random(20261212);
  std::uniform_int_distribution<int> pause(0, 2000);
  std::vector<double> toCovered, toLocked;
  DWORD pid = first.Pid();
  int failures = 0;
  for (int i = 0; i < kKills; ++i) {
    e2e::Settle(pause(random));
    HANDLE h = e2e::OpenProcessAsOwner(pid, PROCESS_TERMINATE | SYNCHRONIZE);
    if (!h) break;
    const double killedAt = Now();
    TerminateProcess(h, 1);
    WaitForSingleObject(h, 5000);
    CloseHandle(h);
    if (e2e::WaitFor([&] { return Covered(pid); }, 5000, 1)) {
      toCovered.push_back(Now() - killedAt);
    } else {
      ++failures;
    }
    DWORD next = 0;
    if (!e2e::WaitFor(
            [&] {
              next = e2e::ProgramPid();
              return next != pid && Alive(next) && e2e::WaitLocked(next, 0);
            },
            30000, 5)) {
      std::printf("kill %d: no new lock\n", i + 1);
      ++failures;
      break;
    }
    toLocked.push_back(Now() - killedAt);
    pid = next;
  }
  std::printf("%d kills at random moments while locked (0 to 2 s after the lock):\n", kKills);
  Print("kill -> every monitor covered again", toCovered);
  Print("kill -> new lock in place", toLocked);
  if (failures) std::printf("  %d kill(s) not followed by a covered screen or a new lock\n", failures);
  e2e::KillAll(e2e::kPadlumeExe);
  return 0;
}
