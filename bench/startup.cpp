// Start-up and memory of Padlume.exe as a user meets it: the time from the
// process start to its icon in the notification area, and the program's
// private bytes and working set at rest (unlocked) and while locked.
// Prints figures; run it through scripts/bench.sh.
#include <windows.h>
#include <psapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "lockscreen/rules/GridModel.h"
#include "session/GuardState.h"

#include "bench/BenchClock.h"

namespace {

constexpr int kRuns = 7;

using bench::Now;

using bench::Median;

bool WaitFor(const std::function<bool()>& condition, int timeoutMs, int pollMs = 1) {
  const double end = Now() + timeoutMs;
  while (Now() < end) {
    if (condition()) return true;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(static_cast<DWORD>(pollMs));
  }
  return condition();
}

std::wstring BinDir() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.rfind(L'\\') + 1);
}

// The guard would start a killed Padlume again: it stands down first.
void KillPadlume() {
  StandDownGuard();
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL ok = Process32FirstW(snap, &entry); ok; ok = Process32NextW(snap, &entry)) {
    if (_wcsicmp(entry.szExeFile, L"Padlume.exe") != 0) continue;
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
      TerminateProcess(h, 1);
      WaitForSingleObject(h, 5000);
      CloseHandle(h);
    }
  }
  CloseHandle(snap);
}

// Icon windows in Wine's own tray window.
int TrayIcons() {
  HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
  int n = 0;
  for (HWND c = tray ? FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr) : nullptr; c;
       c = FindWindowExW(tray, c, L"__winex11_tray_icon", nullptr)) {
    n += IsWindowVisible(c) ? 1 : 0;
  }
  return n;
}

bool VisibleWindowOfClass(const wchar_t* cls) {
  HWND h = FindWindowW(cls, nullptr);
  return h && IsWindowVisible(h);
}

// A quiet configuration: no first-run dialog, no automatic lock while measuring.
void PrepareState() {
  ConfigRecord r;
  ApplyDefaultValues(r);
  SetDefaultPattern(r);
  r.AutoLockSeconds = 0;
  r.MonitorOffSeconds = 0;
  r.AutoHideSeconds = 0;
  r.Effects = 0;
  r.Signature = kConfigSignature;
  wchar_t appData[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
  const std::wstring folder = std::wstring(appData) + L"\\Brevane";
  CreateDirectoryW(folder.c_str(), nullptr);
  const auto bytes = EncodeConfig(r, SystemAnsiCodec());
  HANDLE f = CreateFileW((folder + L"\\OvixPLS.cfg").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD wrote = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  CloseHandle(f);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Ovix PC Lock\\System", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    RegDeleteValueW(key, L"FirstRun");
    RegCloseKey(key);
  }
}

struct Memory {
  double privateMb = 0, workingSetMb = 0;
};

Memory MemoryOf(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof(counters);
  Memory m;
  if (K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters))) {
    // Wine leaves PrivateUsage empty; the commit charge (PagefileUsage) is the same figure on Windows.
    const SIZE_T privateBytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
    m.privateMb = privateBytes / (1024.0 * 1024.0);
    m.workingSetMb = counters.WorkingSetSize / (1024.0 * 1024.0);
  }
  return m;
}

LRESULT CALLBACK FocusProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, msg, wp, lp); }

// Win+A from a window of this program, which Wine needs to hand the hotkey over.
void PressWinA() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &FocusProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"PadlumeBenchFocus";
  RegisterClassW(&wc);
  HWND focus = CreateWindowExW(0, wc.lpszClassName, L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 100,
                               nullptr, nullptr, wc.hInstance, nullptr);
  SetForegroundWindow(focus);
  WaitFor([&] { return GetForegroundWindow() == focus; }, 2000, 10);
  INPUT in[4] = {};
  const WORD keys[4] = {VK_LWIN, 'A', 'A', VK_LWIN};
  for (int i = 0; i < 4; ++i) {
    in[i].type = INPUT_KEYBOARD;
    in[i].ki.wVk = keys[i];
    in[i].ki.dwFlags = (i >= 2 ? KEYEVENTF_KEYUP : 0) | (keys[i] == VK_LWIN ? KEYEVENTF_EXTENDEDKEY : 0);
  }
  SendInput(4, in, sizeof(INPUT));
  WaitFor([] { return VisibleWindowOfClass(L"PadlumePattern"); }, 10000, 10);
  DestroyWindow(focus);
}

}  // namespace

int main() {
  std::printf("screen %dx%d, %d starts\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), kRuns);
  PrepareState();
  const std::wstring exe = BinDir() + L"Padlume.exe";
  std::vector<double> toIcon;
  std::vector<Memory> rest, locked;
  for (int run = 0; run < kRuns; ++run) {
    KillPadlume();
    WaitFor([] { return TrayIcons() == 0; }, 5000, 10);
    // Wine's shell blocks for a moment after its last icon went away (it waits
    // for the X server to withdraw the empty tray window); a program started
    // meanwhile waits with it. Start from a responsive shell.
    if (HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr)) {
      SendMessageTimeoutW(tray, WM_NULL, 0, 0, SMTO_BLOCK, 10000, nullptr);
    }
    Sleep(500);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + exe + L"\"";
    const double start = Now();
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, BinDir().c_str(), &si, &pi)) {
      std::printf("cannot start %ls\n", exe.c_str());
      return 1;
    }
    CloseHandle(pi.hThread);
    if (!WaitFor([] { return TrayIcons() == 1; }, 20000)) {
      std::printf("run %d: no tray icon\n", run);
      StandDownGuard();
      TerminateProcess(pi.hProcess, 1);
      CloseHandle(pi.hProcess);
      continue;
    }
    toIcon.push_back(Now() - start);
    std::printf("  run %d: tray icon after %.0f ms\n", run + 1, toIcon.back());

    // At rest: after start-up has finished its work (the working set was trimmed at its end).
    Sleep(3000);
    rest.push_back(MemoryOf(pi.hProcess));
    PressWinA();
    Sleep(3000);
    if (VisibleWindowOfClass(L"PadlumeCover")) locked.push_back(MemoryOf(pi.hProcess));
    StandDownGuard();
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);
  }
  KillPadlume();

  auto column = [](const std::vector<Memory>& v, double Memory::*field) {
    std::vector<double> out;
    for (const Memory& m : v) out.push_back(m.*field);
    return out;
  };
  const double minIcon = toIcon.empty() ? 0 : *std::min_element(toIcon.begin(), toIcon.end());
  const double maxIcon = toIcon.empty() ? 0 : *std::max_element(toIcon.begin(), toIcon.end());
  std::printf("process start to tray icon : median %.0f ms (min %.0f, max %.0f, %zu runs)\n", Median(toIcon), minIcon,
              maxIcon, toIcon.size());
  std::printf("at rest    private bytes   : %.1f MB   working set: %.1f MB\n",
              Median(column(rest, &Memory::privateMb)), Median(column(rest, &Memory::workingSetMb)));
  std::printf("locked     private bytes   : %.1f MB   working set: %.1f MB (%zu runs)\n",
              Median(column(locked, &Memory::privateMb)), Median(column(locked, &Memory::workingSetMb)),
              locked.size());
  return 0;
}
