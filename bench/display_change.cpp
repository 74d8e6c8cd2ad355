// Display changes while locked: the time from a screen size change (xrandr on
// a nested Xephyr, see scripts/with-resizable-screen.sh) until every point of
// the new screen shows a window of the lock again (target under Wine: 100 ms),
// and until the cover and the pattern window fit the new screen and the lock
// holds. Prints figures; run through scripts/bench.sh.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/driver/LockSession.h"

#include "bench/BenchClock.h"

namespace {

using bench::Now;

// Starts xrandr -s WxH as a Unix program; true once Wine reports the size.
bool ChangeScreenSize(int w, int h) {
  std::wstring cmd = L"Z:\\bin\\sh -c \"xrandr -s " + std::to_wstring(w) + L"x" + std::to_wstring(h) + L"\"";
  if (!e2e::StartUnixProgram(L"Z:\\bin\\sh", cmd)) return false;
  return e2e::WaitFor([&] { return GetSystemMetrics(SM_CXSCREEN) == w && GetSystemMetrics(SM_CYSCREEN) == h; }, 10000,
                      1);
}

// A grid of points over the whole virtual screen, its edges included, each on a window of the program.
bool EveryPointCovered(DWORD pid) {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  constexpr int kSteps = 12;
  for (int i = 0; i <= kSteps; ++i) {
    for (int j = 0; j <= kSteps; ++j) {
      const POINT p{left + (width - 1) * i / kSteps, top + (height - 1) * j / kSteps};
      DWORD owner = 0;
      GetWindowThreadProcessId(WindowFromPoint(p), &owner);
      if (owner != pid) return false;
    }
  }
  return true;
}

bool Fits(HWND window, int w, int h) {
  RECT r{};
  return window && GetWindowRect(window, &r) && r.left == 0 && r.top == 0 && r.right == w && r.bottom == h;
}

}  // namespace

int main() {
  if (!ChangeScreenSize(1024, 768)) {
    std::printf("the screen size cannot be changed here (needs with-resizable-screen.sh)\n");
    return 1;
  }
  auto padlume = e2e::Padlume::Start({});
  if (!padlume.WaitLocked(20000)) {
    std::printf("Padlume did not lock\n");
    return 1;
  }
  const int sizes[][2] = {{800, 600}, {1280, 1024}, {480, 640}, {1024, 768}, {1152, 864}};
  std::vector<double> seen, covered, fitted;
  int failures = 0;
  for (int round = 0; round < 24; ++round) {
    const int w = sizes[round % 5][0], h = sizes[round % 5][1];
    const double start = Now();
    if (!ChangeScreenSize(w, h)) {
      ++failures;
      continue;
    }
    const double seenAt = Now();
    const DWORD pid = padlume.Pid();
    double coveredAt = 0;
    if (e2e::WaitFor(
            [&] {
              if (coveredAt == 0 && EveryPointCovered(pid)) coveredAt = Now();
              return coveredAt != 0 && Fits(e2e::CoverWindow(pid), w, h) && Fits(e2e::PatternWindow(pid), w, h) &&
                     padlume.LockHolds();
            },
            5000, 1)) {
      seen.push_back(seenAt - start);
      fitted.push_back(Now() - seenAt);
      covered.push_back(coveredAt - seenAt);
    } else {
      ++failures;
    }
    e2e::Settle(300);
  }
  std::printf("%zu display changes while locked:\n", covered.size());
  if (!covered.empty()) {
    std::printf("  xrandr -> size seen by Wine            median %7.1f ms   worst %7.1f ms\n", bench::Median(seen),
                *std::max_element(seen.begin(), seen.end()));
    std::printf("  size seen -> every point covered        median %7.1f ms   worst %7.1f ms\n", bench::Median(covered),
                *std::max_element(covered.begin(), covered.end()));
    std::printf("  size seen -> lock fits the new screen   median %7.1f ms   worst %7.1f ms\n", bench::Median(fitted),
                *std::max_element(fitted.begin(), fitted.end()));
  }
  if (failures) std::printf("  %d change(s) not followed by a fitted lock\n", failures);
  if (!covered.empty()) {
    const double worst = *std::max_element(covered.begin(), covered.end());
    std::printf("Target: every point covered within 100 ms, worst of %zu: %s (%.1f ms)\n", covered.size(),
                worst <= 100.0 && failures == 0 ? "met" : "MISSED", worst);
  }
  return 0;
}
