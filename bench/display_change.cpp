// Display changes while locked: the time from a screen size change (xrandr on
// a nested Xephyr, see scripts/with-resizable-screen.sh) until the cover and
// the pattern window fit the new screen and every sample point shows the
// lock. Target under Wine: 100 ms. Prints figures; run through scripts/bench.sh.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/driver/LockSession.h"

#include "bench/BenchClock.h"

namespace {

using bench::Now;

// Starts xrandr -s WxH as a Unix program; true once Wine reports the size.
bool ChangeScreenSize(int w, int h) {
  std::wstring cmd = L"Z:\\bin\\sh -c \"xrandr -s " + std::to_wstring(w) + L"x" + std::to_wstring(h) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(L"Z:\\bin\\sh", cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  if (pi.hThread) CloseHandle(pi.hThread);
  if (pi.hProcess) CloseHandle(pi.hProcess);
  return e2e::WaitFor([&] { return GetSystemMetrics(SM_CXSCREEN) == w && GetSystemMetrics(SM_CYSCREEN) == h; }, 10000,
                      1);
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
  std::vector<double> seen, covered, coverFits, patternFits, holds;
  int failures = 0;
  for (int round = 0; round < 24; ++round) {
    const int w = sizes[round % 5][0], h = sizes[round % 5][1];
    const double start = Now();
    if (!ChangeScreenSize(w, h)) {
      ++failures;
      continue;
    }
    const double seenAt = Now();
    if (getenv("PADLUME_FIT_TRACE")) std::printf("round %d: xrandr at %.1f, seen at %.1f\n", round, start, seenAt);
    const DWORD pid = padlume.Pid();
    // Each condition's first time apart, to show where the time goes.
    double coverAt = 0, patternAt = 0, holdsAt = 0;
    if (e2e::WaitFor(
            [&] {
              const double t = Now();
              const bool cover = Fits(e2e::CoverWindow(pid), w, h), pattern = Fits(e2e::PatternWindow(pid), w, h);
              const bool held = padlume.LockHolds();
              if (cover && coverAt == 0) coverAt = t;
              if (pattern && patternAt == 0) patternAt = t;
              if (held && holdsAt == 0) holdsAt = t;
              return cover && pattern && held;
            },
            5000, 1)) {
      seen.push_back(seenAt - start);
      covered.push_back(Now() - seenAt);
      coverFits.push_back(coverAt - seenAt);
      patternFits.push_back(patternAt - seenAt);
      holds.push_back(holdsAt - seenAt);
    } else {
      ++failures;
    }
    e2e::Settle(300);
  }
  std::printf("%zu display changes while locked:\n", covered.size());
  if (!covered.empty()) {
    std::printf("  xrandr -> size seen by Wine            median %7.1f ms   worst %7.1f ms\n", bench::Median(seen),
                *std::max_element(seen.begin(), seen.end()));
    std::printf("  size seen -> lock fits, all covered     median %7.1f ms   worst %7.1f ms\n", bench::Median(covered),
                *std::max_element(covered.begin(), covered.end()));
    const struct {
      const char* what;
      const std::vector<double>& times;
    } parts[] = {{"size seen -> cover fits (first seen)", coverFits},
                 {"size seen -> pattern window fits", patternFits},
                 {"size seen -> every sample point locked", holds}};
    for (const auto& p : parts) {
      std::printf("    %-36s  median %7.1f ms   worst %7.1f ms\n", p.what, bench::Median(p.times),
                  *std::max_element(p.times.begin(), p.times.end()));
    }
  }
  if (failures) std::printf("  %d change(s) not followed by a fitted lock\n", failures);
  return 0;
}
