// How fast the screen is covered when the computer announces a sleep: the
// time from sending PBT_APMSUSPEND to the program (as the system does, to each
// of its top-level windows) until every handler has returned, with the screen
// then seen covered (the desktop shows nowhere; the handler covers before it
// returns, and the computer may sleep as soon as it has). Announcements at random moments in four situations:
// unlocked at rest, with the settings dialog open, with the tray menu open,
// and during the closing blinds of an unlock. The target is 500 ms at worst.
// Prints figures; run it through scripts/bench.sh.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "tests/e2e/driver/Dialog.h"
#include "tests/e2e/driver/Journey.h"

namespace {

constexpr int kRoundsEach = 6;

using bench::Now;

// The announcement, to the cover's window first (the system's order among a
// program's windows is its own): the milliseconds until that handler has
// returned with the screen seen covered (the desktop shows nowhere; else
// until it is, -1 when not within 5 s), and until every handler has returned.
// The screen is read only between the sends: reading it all the while would
// slow the program on a small machine.
struct Timing {
  double covered = -1, returned = 0;
};
Timing AnnounceAndTime(DWORD pid) {
  Timing t;
  HWND cover = e2e::CoverWindow(pid);
  const double start = Now();
  DWORD_PTR result = 0;
  SendMessageTimeoutW(cover, WM_POWERBROADCAST, PBT_APMSUSPEND, 0, SMTO_NORMAL, 5000, &result);
  const double coverReturned = Now() - start;
  if (e2e::DesktopCovered()) {
    t.covered = coverReturned;
  } else if (e2e::WaitFor([] { return e2e::DesktopCovered(); }, 5000, 1)) {
    t.covered = Now() - start;
  }
  e2e::SendToWindowsOf(pid, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);  // the cover again changes nothing
  t.returned = Now() - start;
  return t;
}

// The program's thread takes a sent message again (an unlock's last steps are done).
void WaitAtRest(DWORD pid) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(e2e::CoverWindow(pid), WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
}

bool Unlock(DWORD pid) {
  if (!e2e::WaitLocked(pid, 10000)) return false;
  e2e::DrawPattern(e2e::LockPath(e2e::Layout(0), e2e::kDefaultPattern));
  return e2e::WaitUnlocked(pid, 15000);
}

}  // namespace

int main() {
  ConfigRecord record = e2e::DefaultConfig();
  record.AutoLockSeconds = 0;  // no idle lock between the rounds
  record.MonitorOffSeconds = 0;
  record.AutoHideSeconds = 0;
  record.Effects = 1;  // the closing blinds
  if (!e2e::PrepareMachine(record)) {
    std::printf("could not prepare the machine\n");
    return 1;
  }
  int status = 0;
  {
    e2e::Desktop desktop;
    e2e::Program padlume = e2e::StartPadlume(L"", e2e::Await::Nothing);
    const DWORD pid = padlume.Pid();
    if (!e2e::WaitReady(pid, 20000)) {
      std::printf("Padlume did not start\n");
      return 1;
    }
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> restDelay(0, 400), blindsDelay(0, 400);

    const char* const situations[] = {"unlocked at rest", "settings dialog open", "tray menu open",
                                      "during the closing blinds"};
    std::vector<double> all;
    std::printf("sleep announcement to the screen covered, %d announcements each (screen %dx%d), ms:\n", kRoundsEach,
                e2e::ScreenWidth(), e2e::ScreenHeight());
    for (int s = 0; s < 4 && status == 0; ++s) {
      std::vector<double> times, returned;
      int missed = 0;
      for (int i = 0; i < kRoundsEach; ++i) {
        WaitAtRest(pid);
        desktop.Activate();
        HWND menu = nullptr;
        if (s == 1) {
          if (!e2e::ChooseTrayItem(pid, e2e::TrayItem::Settings) || !e2e::PassVerification(pid).form) {
            std::printf("the settings dialog did not open\n");
            status = 1;
            break;
          }
        } else if (s == 2) {
          menu = e2e::OpenTrayMenu(pid);
        } else if (s == 3) {
          // Locked first; the right pattern starts the unlock, whose first
          // step hides the pattern window before the blinds.
          e2e::SendToWindowsOf(pid, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
          if (!e2e::WaitLocked(pid, 10000)) break;
          e2e::DrawPattern(e2e::LockPath(e2e::Layout(0), e2e::kDefaultPattern));
          // The blinds have begun when the desktop shows somewhere.
          e2e::WaitFor([&] { return !IsWindowVisible(e2e::PatternWindow(pid)); }, 5000, 1);
          e2e::WaitFor([] { return !e2e::DesktopCovered(); }, 5000, 1);
        }
        e2e::Settle(s == 3 ? blindsDelay(random) : restDelay(random));
        const Timing t = AnnounceAndTime(pid);
        if (std::getenv("PADLUME_BENCH_VERBOSE"))
          std::printf("    %s: returned %.1f, covered %.1f\n", situations[s], t.returned, t.covered);
        returned.push_back(t.returned);
        if (t.covered < 0) {
          ++missed;
        } else {
          times.push_back(t.covered);
          all.push_back(t.covered);
        }
        if (menu && IsWindow(menu)) e2e::CloseTrayMenu(menu);
        if (!Unlock(pid)) {
          std::printf("no unlock after the announcement: %s\n", e2e::LockSummary(pid).c_str());
          status = 1;
          break;
        }
        if (s == 1) {
          // The settings dialog, if it is still open, is closed for the next situation.
          if (HWND dialog = e2e::WaitTopWindow(pid, nullptr, e2e::kSettingsTitle, 500))
            PostMessageW(dialog, WM_CLOSE, 0, 0);
        }
      }
      double worst = 0;
      for (double t : times) worst = std::max(worst, t);
      double worstReturned = 0;
      for (double t : returned) worstReturned = std::max(worstReturned, t);
      std::printf("  %-28s median %7.1f  worst %7.1f  (%zu timed, %d never covered; handlers returned: median %.1f,"
                  " worst %.1f)\n",
                  situations[s], bench::Median(times), worst, times.size(), missed, bench::Median(returned),
                  worstReturned);
    }
    double worst = 0;
    for (double t : all) worst = std::max(worst, t);
    std::printf("  %-28s median %7.1f  worst %7.1f  over %zu announcements (target: worst 500)\n", "all",
                bench::Median(all), worst, all.size());
    padlume.Kill();
  }
  e2e::CleanUpMachine();
  return status;
}
