// The unlock check with the stored pattern's verifier: the time the system's
// PBKDF2-HMAC-SHA-256 takes for one check at the stored cost (median and
// worst of several, in this process), and, on the running program, the time
// from the mouse's release on the right pattern to the unlock (the pattern
// is shown 700 ms before it is judged; the target is the unlock at most
// 300 ms after that). Prints figures; run it through scripts/bench.sh.
//   bench_pattern_check.exe [runs (default 7)]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchClock.h"
#include "core/PatternHash.h"
#include "core/rules/PatternVerifier.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/LockSession.h"
#include "tests/e2e/driver/PadlumeApp.h"

namespace {

using bench::Median;
using bench::Now;

double Worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

void Print(const char* label, const std::vector<double>& v) {
  std::printf("%-34s: median %.0f ms, worst %.0f ms (%zu runs)\n", label, Median(v), Worst(v), v.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  std::printf("PBKDF2-HMAC-SHA-256, %u iterations\n", kPatternIterations);

  // The check alone, as the lock's thread runs it.
  const std::vector<int32_t> pattern = {0, 7, 4, 1, 5, 9, 6, 3, 0, 0};
  PatternArray field{};
  const double makeStart = Now();
  if (!MakePatternVerifier(pattern, 9, field)) {
    std::printf("the system could not make a verifier\n");
    return 1;
  }
  std::printf("%-34s: %.0f ms\n", "making a verifier", Now() - makeStart);
  std::vector<double> check;
  for (int run = 0; run < runs; ++run) {
    const double start = Now();
    const bool right = PatternMatches(field, run % 2 ? pattern : std::vector<int32_t>{0, 1, 2, 3, 6}, 9);
    check.push_back(Now() - start);
    if (right != (run % 2 == 1)) std::printf("run %d: wrong answer\n", run + 1);
  }
  Print("one check", check);

  // The running program: release to unlock. Its file holds plain dots, as an
  // older version's would: taken over when it starts.
  e2e::LockSettings settings;
  e2e::PrepareMachine(e2e::ConfigOf(settings));
  const e2e::PatternPath unlock = e2e::LockPath(e2e::Layout(settings.gridSize), settings.pattern);
  e2e::KillAll(e2e::kPadlumeExe);
  const double start = Now();
  e2e::Program padlume = e2e::StartPadlume();
  if (!padlume.Started()) {
    std::printf("cannot start %ls\n", e2e::kPadlumeExe);
    return 1;
  }
  std::printf("%-34s: %.0f ms\n", "start to tray icon (file taken over)", Now() - start);
  std::vector<double> toUnlock;
  for (int run = 0; run < runs; ++run) {
    {
      e2e::FocusWindow focus;
      e2e::PressWinKey('A');
      if (!e2e::WaitLocked(padlume.Pid(), 15000)) {
        std::printf("run %d: not locked\n", run + 1);
        continue;
      }
    }
    Sleep(500);
    e2e::PressAndDrag(unlock, e2e::Pace::Steady);
    const double release = Now();
    e2e::Release(unlock);
    if (!e2e::WaitFor([&] { return !e2e::IsLocked(padlume.Pid()); }, 15000, 1)) {
      std::printf("run %d: the pattern did not unlock\n", run + 1);
      continue;
    }
    toUnlock.push_back(Now() - release);
    e2e::WaitUnlocked(padlume.Pid(), 15000);
    Sleep(500);
  }
  Print("release to unlock (700 ms shown)", toUnlock);
  std::printf("%-34s: %.0f ms after the 700 ms (target 300 ms)\n", "unlock, median", Median(toUnlock) - 700);
  e2e::KillAll(e2e::kPadlumeExe);
  e2e::CleanUpMachine();
  return 0;
}
