// Start-up, locking and memory of Padlume.exe as a user meets it: the time
// from the process start to its icon in the notification area; the time from
// Win+A to the first frame that covers the primary screen and to the pattern
// window taking input; the program's private bytes and working set at rest
// (before any lock), while locked and at rest again after a lock and an
// unlock; and the processor time the program takes while it sits locked and
// idle. Prints figures; run it through scripts/bench.sh.
//   bench_startup.exe [idle seconds (default 60)] [effects]
// With "effects" the lock runs its opening blinds (the first frame is then
// the first frame of the effect).
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "lockscreen/rules/EffectGeometry.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/LockSession.h"
#include "tests/e2e/driver/PadlumeApp.h"

namespace {

constexpr int kRuns = 5;

using bench::Median;
using bench::Now;

struct Memory {
  double privateMb = 0, workingSetMb = 0;
};

Memory MemoryOf(DWORD pid) {
  const e2e::MemoryUse use = e2e::ProcessMemory(pid);
  return Memory{use.privateBytes / (1024.0 * 1024.0), use.workingSet / (1024.0 * 1024.0)};
}

std::vector<double> Column(const std::vector<Memory>& v, double Memory::*field) {
  std::vector<double> out;
  for (const Memory& m : v) out.push_back(m.*field);
  return out;
}

// A window of the program is what the middle of the primary screen shows.
bool CoversPrimaryScreen(DWORD pid) {
  HWND cover = e2e::CoverWindow(pid);
  if (!cover || !IsWindowVisible(cover)) return false;
  const POINT middle{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
  DWORD owner = 0;
  GetWindowThreadProcessId(WindowFromPoint(middle), &owner);
  return owner == pid;
}

// Processor time (kernel + user) of a process so far, in milliseconds.
double CpuMs(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
  };
  return ms(kernel) + ms(user);
}

// Wine reports no processor time for other processes; its host's /proc (drive
// Z:) has it. The Unix processes of the program `exe` beside this benchmark
// (its path in Windows or Unix form on their command line).
std::vector<std::string> UnixProcesses(const char* exe) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self);
  path = path.substr(0, path.find_last_of('\\') + 1) + exe;
  for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string unixPath = path.size() > 2 && path[0] == 'z' && path[1] == ':' ? path.substr(2) : path;
  for (char& c : unixPath) c = c == '\\' ? '/' : c;
  std::vector<std::string> found;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA("Z:\\proc\\*", &entry);
  if (find == INVALID_HANDLE_VALUE) return found;
  do {
    const std::string id = entry.cFileName;
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::FILE* f = std::fopen(("Z:\\proc\\" + id + "\\cmdline").c_str(), "rb");
    if (!f) continue;
    char buffer[1024] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    std::string line(buffer, n);
    for (char& c : line) c = c == '\0' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (line.find(path) != std::string::npos || line.find(unixPath) != std::string::npos) found.push_back(id);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return found;
}

// utime + stime of Unix processes, in milliseconds (clock ticks of 10 ms); -1 when not readable.
double UnixCpuMs(const std::vector<std::string>& ids) {
  if (ids.empty()) return -1;
  double total = 0;
  for (const std::string& id : ids) {
    std::FILE* f = std::fopen(("Z:\\proc\\" + id + "\\stat").c_str(), "rb");
    if (!f) return -1;
    char buffer[1024] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    const std::string stat(buffer, n);
    // Fields after the command name in parentheses: state is field 3, utime 14, stime 15.
    std::size_t at = stat.rfind(')');
    if (at == std::string::npos) return -1;
    std::vector<std::string> fields;
    std::size_t pos = at + 2;
    while (pos < stat.size() && fields.size() < 13) {
      const std::size_t end = stat.find(' ', pos);
      fields.push_back(stat.substr(pos, end - pos));
      if (end == std::string::npos) break;
      pos = end + 1;
    }
    if (fields.size() < 13) return -1;
    total += (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) * 10.0;
  }
  return total;
}

// Starts from a responsive shell with no Padlume running.
void FreshShell() {
  e2e::KillAll(e2e::kPadlumeExe);
  e2e::WaitFor([] { return e2e::TrayIconWindows().empty(); }, 5000, 10);
  // Wine's shell blocks for a moment after its last icon went away (it waits
  // for the X server to withdraw the empty tray window); a program started
  // meanwhile waits with it.
  if (HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr)) {
    SendMessageTimeoutW(tray, WM_NULL, 0, 0, SMTO_BLOCK, 10000, nullptr);
  }
  Sleep(500);
}

void PrintMemory(const char* label, const std::vector<Memory>& v) {
  std::printf("%-28s: private bytes %.1f MB   working set %.1f MB (%zu runs)\n", label,
              Median(Column(v, &Memory::privateMb)), Median(Column(v, &Memory::workingSetMb)), v.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int idleSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const bool effects = argc > 2 && std::strcmp(argv[2], "effects") == 0;
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  std::printf("screen %dx%d, %d starts, lock effects %s\n", w, h, kRuns, effects ? "on" : "off");
  e2e::LockSettings settings;
  settings.effects = effects;
  // A quiet configuration: no first-run dialog, no automatic lock while measuring.
  e2e::PrepareMachine(e2e::ConfigOf(settings));
  const e2e::PatternPath unlock = e2e::LockPath(e2e::Layout(settings.gridSize), settings.pattern);

  std::vector<double> toIcon, toCover, toInput;
  std::vector<Memory> rest, locked, restAfter;
  for (int run = 0; run < kRuns; ++run) {
    FreshShell();
    // The clock starts at the process start itself (StartPadlume would wait for the tray first).
    const double start = Now();
    e2e::Program padlume = e2e::Program::Start(e2e::kPadlumeExe);
    if (!padlume.Started()) {
      std::printf("cannot start %ls\n", e2e::kPadlumeExe);
      return 1;
    }
    const DWORD pid = padlume.Pid();
    if (!e2e::WaitFor([] { return e2e::TrayIconWindows().size() == 1; }, 20000, 1)) {
      std::printf("run %d: no tray icon\n", run);
      continue;
    }
    toIcon.push_back(Now() - start);

    // At rest: after start-up has finished its work (the working set was trimmed at its end).
    Sleep(3000);
    rest.push_back(MemoryOf(pid));
    {
      // Win+A from a window of this program, which Wine needs to hand the hotkey over.
      e2e::FocusWindow focus;
      const double press = Now();
      e2e::PressWinKey('A');
      if (e2e::WaitFor([&] { return CoversPrimaryScreen(pid); }, 15000, 1)) toCover.push_back(Now() - press);
      if (e2e::WaitLocked(pid, 15000)) toInput.push_back(Now() - press);
    }
    Sleep(3000);
    if (!e2e::IsLocked(pid)) {
      std::printf("run %d: not locked\n", run + 1);
      continue;
    }
    locked.push_back(MemoryOf(pid));
    e2e::DrawPattern(unlock, e2e::Pace::Steady);
    if (!e2e::WaitUnlocked(pid, 15000)) {
      std::printf("run %d: the pattern did not unlock\n", run + 1);
      continue;
    }
    Sleep(3000);
    restAfter.push_back(MemoryOf(pid));
    std::printf("  run %d: icon %.0f ms, Win+A to cover %.0f ms, to input %.0f ms; private %.1f / %.1f / %.1f MB\n",
                run + 1, toIcon.back(), toCover.empty() ? 0 : toCover.back(), toInput.empty() ? 0 : toInput.back(),
                rest.back().privateMb, locked.back().privateMb, restAfter.back().privateMb);
  }

  // Locked and left alone: the keep-on-top tick and the clock are all that run.
  double cpuShare = -1;
  {
    FreshShell();
    e2e::Program padlume = e2e::Program::Start(e2e::kPadlumeExe, L"/StartupLock");
    if (padlume.Started() && e2e::WaitLocked(padlume.Pid(), 20000)) {
      Sleep(3000);
      UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, padlume.Pid()));
      const std::vector<std::string> unix = UnixProcesses("padlume.exe");
      if (process) {
        const double cpu0 = CpuMs(process.get()), unix0 = UnixCpuMs(unix), t0 = Now();
        Sleep(static_cast<DWORD>(idleSeconds) * 1000);
        const double cpu1 = CpuMs(process.get()), unix1 = UnixCpuMs(unix), t1 = Now();
        // The host's figure where there is one (Wine), else the system's.
        if (e2e::IsLocked(padlume.Pid()))
          cpuShare = 100.0 * (unix0 >= 0 && unix1 >= 0 ? unix1 - unix0 : cpu1 - cpu0) / (t1 - t0);
      }
    }
  }
  e2e::KillAll(e2e::kPadlumeExe);
  e2e::CleanUpMachine();

  auto range = [](const std::vector<double>& v) {
    if (v.empty()) return std::string("no runs");
    char text[96];
    std::snprintf(text, sizeof text, "median %.0f ms (min %.0f, max %.0f, %zu runs)", Median(v),
                  *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), v.size());
    return std::string(text);
  };
  std::printf("process start to tray icon  : %s\n", range(toIcon).c_str());
  std::printf("Win+A to covered screen     : %s\n", range(toCover).c_str());
  std::printf("Win+A to pattern input      : %s\n", range(toInput).c_str());
  PrintMemory("at rest, before any lock", rest);
  PrintMemory("locked", locked);
  PrintMemory("at rest after lock+unlock", restAfter);
  if (cpuShare >= 0) {
    std::printf("locked and idle for %d s     : %.2f %% of one core\n", idleSeconds, cpuShare);
  } else {
    std::printf("locked and idle              : not measured (no lock)\n");
  }

  // Targets: memory while locked within 2.5 full-screen surfaces of the
  // program at rest (12 MB), idle within 1 % of a core, and with the blinds
  // Win+A to input within their nominal time and 300 ms.
  const double surfaceMb = static_cast<double>(w) * h * 4 / (1024.0 * 1024.0);
  const double memoryTarget = 2.5 * surfaceMb + 12.0;
  if (!locked.empty()) {
    const double mb = Median(Column(locked, &Memory::privateMb));
    std::printf("Target: private bytes while locked <= %.1f MB (2.5 x %.1f + 12): %s (%.1f MB = %.2f surfaces + 12)\n",
                memoryTarget, surfaceMb, mb <= memoryTarget ? "met" : "MISSED", mb, (mb - 12.0) / surfaceMb);
  }
  if (cpuShare >= 0)
    std::printf("Target: locked and idle <= 1 %% of one core: %s (%.2f %%)\n", cpuShare <= 1.0 ? "met" : "MISSED",
                cpuShare);
  if (effects && !toInput.empty()) {
    const double nominal = (BlindStepCount(w) + 1) * 25.0;
    std::printf("Target: Win+A to pattern input with the blinds <= %.0f ms (nominal %.0f + 300): %s (median %.0f ms)\n",
                nominal + 300, nominal, Median(toInput) <= nominal + 300 ? "met" : "MISSED", Median(toInput));
  }
  return 0;
}
