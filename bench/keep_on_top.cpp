// How fast the lock covers the screen again when another program's window
// comes forward: the time from the intruding window's move until the cover
// and the pattern window are back on top and the pattern window has the
// focus. The target is 100 ms. Prints figures; run it through scripts/bench.sh.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/driver/LockSession.h"

#include "bench/BenchClock.h"

namespace {

constexpr int kRounds = 40;

using bench::Now;

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
  return v[i];
}

}  // namespace

int main() {
  e2e::RunIntruderIfAsked();
  auto padlume = e2e::Padlume::Start({});
  if (!padlume.WaitLocked()) {
    std::printf("Padlume did not lock\n");
    return 1;
  }
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  auto intruder = e2e::Intruder::Start(RECT{w / 4, h / 4, w * 3 / 4, h * 3 / 4});
  if (!intruder.Window()) {
    std::printf("no intruding window\n");
    return 1;
  }
  padlume.WaitLockHolds(3000);

  const struct {
    const char* label;
    bool foreground, topmost;
  } moves[] = {
      {"takes the foreground", true, false},
      {"makes itself topmost", false, true},
      {"topmost and foreground", true, true},
  };
  std::printf("keep-on-top recovery over %d rounds each (screen %dx%d), ms:\n", kRounds, w, h);
  for (const auto& m : moves) {
    std::vector<double> times;
    int missed = 0;
    for (int i = 0; i < kRounds; ++i) {
      if (m.topmost) intruder.MakeTopmost();
      if (m.foreground) intruder.TakeForeground();
      const double start = Now();
      const bool covered =
          e2e::WaitFor([&] { return !intruder.IsAboveLock(padlume.Cover()) && padlume.LockHolds(); }, 3000, 1);
      if (covered) {
        times.push_back(Now() - start);
      } else {
        ++missed;
      }
      e2e::Settle(20 + (i * 7) % 40);  // spread the moves over the timer's period
    }
    std::printf("  %-24s median %6.1f  p90 %6.1f  max %6.1f  not covered in 3 s: %d\n", m.label, Percentile(times, 0.5),
                Percentile(times, 0.9), Percentile(times, 1.0), missed);
    // For scripts/bench.sh, which sets the sizes side by side.
    if (m.foreground && !m.topmost)
      std::printf("  keep-on-top-figures %d %.1f %.1f\n", w, Percentile(times, 0.5), Percentile(times, 1.0));
  }
  return 0;
}
