// Start-up and memory of Padlume.exe as a user meets it: the time from the
// process start to its icon in the notification area, and the program's
// private bytes and working set at rest (unlocked) and while locked.
// Prints figures; run it through scripts/bench.sh.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/LockSession.h"
#include "tests/e2e/driver/PadlumeApp.h"

namespace {

constexpr int kRuns = 7;

using bench::Median;
using bench::Now;

// A quiet configuration: no first-run dialog, no automatic lock while measuring.
void PrepareState() {
  e2e::WriteConfig(e2e::QuietConfig());
  e2e::SetAppValue(L"FirstRun", std::nullopt);
}

struct Memory {
  double privateMb = 0, workingSetMb = 0;
};

Memory MemoryOf(DWORD pid) {
  const e2e::MemoryUse use = e2e::ProcessMemory(pid);
  return Memory{use.privateBytes / (1024.0 * 1024.0), use.workingSet / (1024.0 * 1024.0)};
}

}  // namespace

int main() {
  std::printf("screen %dx%d, %d starts\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), kRuns);
  PrepareState();
  std::vector<double> toIcon;
  std::vector<Memory> rest, locked;
  for (int run = 0; run < kRuns; ++run) {
    e2e::KillAll(e2e::kPadlumeExe);
    e2e::WaitFor([] { return e2e::TrayIconWindows().empty(); }, 5000, 10);
    // Wine's shell blocks for a moment after its last icon went away (it waits
    // for the X server to withdraw the empty tray window); a program started
    // meanwhile waits with it. Start from a responsive shell.
    if (HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr)) {
      SendMessageTimeoutW(tray, WM_NULL, 0, 0, SMTO_BLOCK, 10000, nullptr);
    }
    Sleep(500);
    // The clock starts at the process start itself (StartPadlume would wait for the tray first).
    const double start = Now();
    e2e::Program padlume = e2e::Program::Start(e2e::kPadlumeExe);
    if (!padlume.Started()) {
      std::printf("cannot start %ls\n", e2e::kPadlumeExe);
      return 1;
    }
    if (!e2e::WaitFor([] { return e2e::TrayIconWindows().size() == 1; }, 20000, 1)) {
      std::printf("run %d: no tray icon\n", run);
      continue;
    }
    toIcon.push_back(Now() - start);
    std::printf("  run %d: tray icon after %.0f ms\n", run + 1, toIcon.back());

    // At rest: after start-up has finished its work (the working set was trimmed at its end).
    Sleep(3000);
    rest.push_back(MemoryOf(padlume.Pid()));
    {
      // Win+A from a window of this program, which Wine needs to hand the hotkey over.
      e2e::FocusWindow focus;
      e2e::PressWinKey('A');
      e2e::WaitFor([&] { return e2e::IsLocked(padlume.Pid()); }, 10000, 10);
    }
    Sleep(3000);
    if (IsWindowVisible(e2e::CoverWindow(padlume.Pid()))) locked.push_back(MemoryOf(padlume.Pid()));
  }
  e2e::KillAll(e2e::kPadlumeExe);

  auto column = [](const std::vector<Memory>& v, double Memory::*field) {
    std::vector<double> out;
    for (const Memory& m : v) out.push_back(m.*field);
    return out;
  };
  const double minIcon = toIcon.empty() ? 0 : *std::min_element(toIcon.begin(), toIcon.end());
  const double maxIcon = toIcon.empty() ? 0 : *std::max_element(toIcon.begin(), toIcon.end());
  std::printf("process start to tray icon : median %.0f ms (min %.0f, max %.0f, %zu runs)\n", Median(toIcon), minIcon,
              maxIcon, toIcon.size());
  std::printf("at rest    private bytes   : %.1f MB   working set: %.1f MB\n", Median(column(rest, &Memory::privateMb)),
              Median(column(rest, &Memory::workingSetMb)));
  std::printf("locked     private bytes   : %.1f MB   working set: %.1f MB (%zu runs)\n",
              Median(column(locked, &Memory::privateMb)), Median(column(locked, &Memory::workingSetMb)), locked.size());
  return 0;
}
