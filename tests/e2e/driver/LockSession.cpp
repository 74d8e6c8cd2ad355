/*
 * Turns test lock settings into a configuration record and drives a running Padlume through its
 * lock. It starts the program, finds its cover and pattern windows, checks that every monitor
 * sample point shows the program's windows and that the pattern window holds the foreground, and
 * draws patterns, then waits until they are judged. Under Wine it samples displayed pixels with a
 * Unix shell script whose renamed output file marks completion. It can also relaunch this same
 * test executable with --intruder, which turns that process into a window that takes commands
 * through private messages and reports the keys it saw in its title, which the test parses back.
 * It also reads a process's memory and GUI object counts.
 */
#include "tests/e2e/driver/LockSession.h"

#include <psapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <utility>

#include "core/Win32Util.h"
#include "session/ShellControl.h"
#include "core/Registry.h"

namespace e2e {

// Defaults are applied first; slot 0 of Pattern keeps its default, and slots from 1 onwards are
// cleared and then filled from s.pattern, truncated to kPatternLength - 1 entries. For example,
// {4, 5, 6} gives Pattern[1..3] = 4, 5, 6, with the rest 0. Effects stores true as 1, while
// LockKeyboard and DisconnectNetwork store it as -1.
ConfigRecord ConfigOf(const LockSettings& s) {
  ConfigRecord r;
  ApplyDefaultValues(r);
  r.GridSize = s.gridSize;
  for (std::size_t i = 1; i < kPatternLength; ++i) r.Pattern[i] = 0;
  for (std::size_t i = 0; i < s.pattern.size() && i + 1 < kPatternLength; ++i) r.Pattern[i + 1] = s.pattern[i];
  r.AlertThreshold = s.alertThreshold;
  r.AlertMode = s.alertMode;
  r.Effects = s.effects ? 1 : 0;
  r.LockKeyboard = s.lockKeyboard ? -1 : 0;
  r.DisconnectNetwork = s.disconnectNetwork ? -1 : 0;
  r.AutoHideSeconds = s.autoHideSeconds;
  r.AutoLockSeconds = s.autoLockSeconds;
  r.MonitorOffSeconds = s.monitorOffSeconds;
  r.Signature = kConfigSignature;
  return r;
}

// Returns -1 when the file is missing or shorter than kConfigFileSize; otherwise it decodes the
// file with the system ANSI codec.
int32_t ConfigAlertMode() {
  const auto bytes = ReadConfigBytes();
  if (!bytes || bytes->size() < kConfigFileSize) return -1;
  return DecodeConfig(*bytes, SystemAnsiCodec()).AlertMode;
}

// ---- Padlume ------------------------------------------------------------

Padlume Padlume::Start(const LockSettings& settings, bool locked) {
  // The configuration is written before the start, so the program reads it on startup.
  // /StartupLock starts it locked; the wait for that is capped at 15 s, and its result is ignored.
  PrepareMachine(ConfigOf(settings));
  Padlume p;
  p.layout_ = e2e::Layout(settings.gridSize);
  p.program_ = StartPadlume(locked ? L"/StartupLock" : L"", Await::Nothing);
  if (locked) p.WaitLocked(15000);
  return p;
}

// Cleanup runs only for a started program. The process is killed first, then ResetPolicyValues
// runs and HideShellWindows is called with false.
Padlume::~Padlume() {
  if (!program_.Started()) return;
  program_.Kill();
  ResetPolicyValues();
  HideShellWindows(false);
}

// Both windows are searched among the visible top-level windows of the process on every call, so
// they return null while hidden.
HWND Padlume::Cover() const { return FindTopWindow(program_.Pid(), L"PadlumeCover", nullptr); }
HWND Padlume::Pattern() const { return FindTopWindow(program_.Pid(), L"PadlumePattern", nullptr); }

bool Padlume::IsLocked() const { return e2e::IsLocked(Pid()); }
bool Padlume::WaitLocked(int timeoutMs) const { return e2e::WaitLocked(Pid(), timeoutMs); }
bool Padlume::WaitUnlocked(int timeoutMs) const { return e2e::WaitUnlocked(Pid(), timeoutMs); }

// Checks in order and stops at the first failure, whose reason goes into why. The checks are: the
// program still runs, the cover exists, the pattern window exists, the pattern window is the
// foreground window, and each monitor sample point hits a window owned by this process. The
// offending window is named by class and title.
bool Padlume::LockHolds(std::wstring* why) const {
  auto fail = [&](const std::wstring& reason) {
    if (why) *why = reason;
    return false;
  };
  if (!program_.Running()) return fail(L"the program ended");
  HWND pattern = Pattern();
  if (!Cover()) return fail(L"no cover");
  if (!pattern) return fail(L"no pattern window");
  if (GetForegroundWindow() != pattern) {
    return fail(L"foreground is " + ClassName(GetForegroundWindow()) + L" \"" + WindowText(GetForegroundWindow()) +
                L"\"");
  }
  // If no window is hit, pid stays 0 and differs from the program's pid.
  for (const POINT& p : MonitorSamplePoints()) {
    HWND hit = WindowFromPoint(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(hit, &pid);
    if (pid != program_.Pid()) {
      return fail(L"(" + std::to_wstring(p.x) + L"," + std::to_wstring(p.y) + L") shows " + ClassName(hit) + L" \"" +
                  WindowText(hit) + L"\"");
    }
  }
  return true;
}

// On timeout, why holds the reason from the last check.
bool Padlume::WaitLockHolds(int timeoutMs, std::wstring* why) const {
  return WaitFor([&] { return LockHolds(why); }, timeoutMs);
}

// The target is the pattern window, else the cover, else any visible top-level window. When
// PatternWindow finds a pattern window, the wait is left to WaitPatternJudged. Otherwise each
// WM_NULL returns only after the target's thread has handled it.
void Padlume::WaitIdle(int timeoutMs) const {
  HWND target = Pattern() ? Pattern() : Cover();
  if (!target) target = FindTopWindow(program_.Pid(), nullptr, nullptr);
  if (HWND pattern = PatternWindow(program_.Pid())) {
    WaitPatternJudged(pattern, timeoutMs);
    return;
  }
  DWORD_PTR result = 0;
  // Twice: the first may be answered just before queued input is taken up.
  for (int i = 0; i < 2; ++i) {
    Settle(40);
    if (target) SendMessageTimeoutW(target, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(timeoutMs), &result);
  }
}

PatternPath Padlume::Path(const std::vector<int>& dots) const { return LockPath(layout_, dots); }

// WaitIdle runs after the stroke, so the caller's next check sees the program's reaction to the
// pattern.
void Padlume::DrawPattern(const std::vector<int>& dots) const {
  e2e::DrawPattern(Path(dots), Pace::Steady);
  WaitIdle();
}

// ---- display pixels ---------------------------------------------------------

std::vector<COLORREF> SampleDisplayPixel(POINT where, int count, int intervalMs) {
  // wine_get_unix_file_name exists only in Wine's kernel32, so elsewhere this returns an empty
  // list. Its result is freed with HeapFree on the process heap.
  std::vector<COLORREF> colours;
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto toUnix =
      reinterpret_cast<UnixName>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
  if (!toUnix) return colours;
  const std::wstring out = ScreenshotDir() + L"pixel-samples.txt";
  const std::wstring done = out + L".done";
  DeleteFileW(out.c_str());
  DeleteFileW(done.c_str());
  char* unixOut = toUnix(out.c_str());
  if (!unixOut) return colours;
  const std::string file(unixOut);
  HeapFree(GetProcessHeap(), 0, unixOut);
  // With count 3, where (10, 20) and 250 ms, the loop runs "import -window root -crop 1x1+10+20
  // -depth 8 txt:-" three times with "sleep 0.250" between them. The output is written to one file
  // and then renamed to .done, so the reader never sees a partial file.
  char script[1024];
  std::snprintf(script, sizeof(script),
                "for i in $(seq %d); do /usr/bin/import -window root -crop 1x1+%ld+%ld -depth 8 txt:-; sleep %.3f; "
                "done > '%s'; mv '%s' '%s.done'",
                count, static_cast<long>(where.x), static_cast<long>(where.y), intervalMs / 1000.0, file.c_str(),
                file.c_str(), file.c_str());
  std::wstring cmd = L"Z:\\bin\\sh -c \"" + FromAnsi(script) + L"\"";
  if (!StartUnixProgram(L"Z:\\bin\\sh", cmd)) return colours;
  // The Unix process cannot be waited on: its renamed output says it is done.
  if (!WaitFor([&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; },
               count * (intervalMs + 2000) + 5000, 50)) {
    return colours;
  }
  const auto bytes = ReadFileBytes(done);
  if (!bytes) return colours;
  const std::string text(bytes->begin(), bytes->end());
  // Lines such as "0,0: (255,56,40)  #FF3828  srgb(255,56,40)".
  for (std::size_t at = text.find("0,0:"); at != std::string::npos; at = text.find("0,0:", at + 1)) {
    const std::size_t hash = text.find('#', at);
    if (hash == std::string::npos) break;
    const unsigned long rgb = std::strtoul(text.substr(hash + 1, 6).c_str(), nullptr, 16);
    colours.push_back(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  }
  return colours;
}

// ---- monitors -------------------------------------------------------------

namespace {
// Returning TRUE keeps the enumeration going, and lp carries the vector that collects each
// monitor's rectangle.
BOOL CALLBACK CollectMonitorRect(HMONITOR m, HDC, LPRECT, LPARAM lp) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(m, &info)) reinterpret_cast<std::vector<RECT>*>(lp)->push_back(info.rcMonitor);
  return TRUE;
}

std::vector<RECT> MonitorRects() {
  std::vector<RECT> rects;
  EnumDisplayMonitors(nullptr, nullptr, &CollectMonitorRect, reinterpret_cast<LPARAM>(&rects));
  return rects;
}
}  // namespace

int MonitorCount() { return static_cast<int>(MonitorRects().size()); }

// Gives 9 points per monitor: a 3 x 3 grid of near-edge and middle positions, inset 3 pixels from
// left and top and 4 from the exclusive right and bottom. For {0, 0, 1024, 768} that is x = 3,
// 512, 1020 and y = 3, 384, 764.
std::vector<POINT> MonitorSamplePoints() {
  std::vector<POINT> points;
  for (const RECT& r : MonitorRects()) {
    const int xs[] = {r.left + 3, (r.left + r.right) / 2, r.right - 4};
    const int ys[] = {r.top + 3, (r.top + r.bottom) / 2, r.bottom - 4};
    for (int y : ys)
      for (int x : xs) points.push_back(POINT{x, y});
  }
  return points;
}

// ---- intruder ---------------------------------------------------------------

namespace {

// These private messages are handled only by IntruderProc, inside the intruder process.
constexpr UINT kTakeForeground = WM_APP + 1;
constexpr UINT kMakeTopmost = WM_APP + 2;
constexpr UINT kResetKeys = WM_APP + 3;
const wchar_t* const kIntruderClass = L"PadlumeTestIntruder";

// These globals belong to the intruder process. The test reads them back only through the window
// title, and each list stops growing at 400 characters.
int IntruderKeys = 0;
std::wstring IntruderHookKeys;  // "vk,vk,..." of the key-downs its hook saw
std::wstring IntruderWindowKeys;  // "vk,vk,..." of the key-downs its window received
HWND IntruderWindow = nullptr;

// The title reads "keys=N hook=vk,vk, window=vk,"; KeysReceived and KeyList parse this layout.
void ShowKeyCount(HWND hwnd) {
  SetWindowTextW(hwnd, (L"keys=" + std::to_wstring(IntruderKeys) + L" hook=" + IntruderHookKeys +
                        L" window=" + IntruderWindowKeys)
                           .c_str());
}

// The low-level hook sees key-downs before any window does, records each virtual-key code and
// passes it on. It runs on the installing thread, which is why the message loop below is needed.
LRESULT CALLBACK IntruderHookProc(int nCode, WPARAM w, LPARAM l) {
  if (nCode == HC_ACTION && (w == WM_KEYDOWN || w == WM_SYSKEYDOWN) && IntruderHookKeys.size() < 400) {
    IntruderHookKeys += std::to_wstring(reinterpret_cast<const KBDLLHOOKSTRUCT*>(l)->vkCode) + L",";
    if (IntruderWindow) ShowKeyCount(IntruderWindow);
  }
  return CallNextHookEx(nullptr, nCode, w, l);
}

// Key-downs are counted, listed and consumed here. WM_DESTROY ends the message loop, which leads
// on to ExitProcess.
LRESULT CALLBACK IntruderProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      ++IntruderKeys;
      if (IntruderWindowKeys.size() < 400) IntruderWindowKeys += std::to_wstring(w) + L",";
      ShowKeyCount(hwnd);
      return 0;
    case kTakeForeground:
      SetForegroundWindow(hwnd);
      SetFocus(hwnd);
      return 0;
    case kMakeTopmost:
      SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return 0;
    case kResetKeys:
      IntruderKeys = 0;
      IntruderHookKeys.clear();
      IntruderWindowKeys.clear();
      ShowKeyCount(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, w, l);
  }
}

}  // namespace

// Expects "exe --intruder x y w h"; any other command line returns at once. The argument array is
// freed with LocalFree, as CommandLineToArgvW requires.
void RunIntruderIfAsked() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 6 || std::wcscmp(argv[1], L"--intruder") != 0) {
    if (argv) LocalFree(argv);
    return;
  }
  const int x = _wtoi(argv[2]), y = _wtoi(argv[3]), w = _wtoi(argv[4]), h = _wtoi(argv[5]);
  LocalFree(argv);
  WNDCLASSW wc{};
  wc.lpfnWndProc = &IntruderProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
  wc.lpszClassName = kIntruderClass;
  RegisterClassW(&wc);
  // The hook first: once the window is there, the hook is in.
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, &IntruderHookProc, GetModuleHandleW(nullptr), 0);
  HWND hwnd = CreateWindowExW(0, kIntruderClass, L"keys=0", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, w, h, nullptr,
                              nullptr, wc.hInstance, nullptr);
  // Before this assignment the hook only records keys; after it, each key also updates the title.
  IntruderWindow = hwnd;
  SetForegroundWindow(hwnd);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (hook) UnhookWindowsHookEx(hook);
  // ExitProcess keeps the intruder process from returning into the test program's own startup.
  ExitProcess(0);
}

// Relaunches this same executable by its file name, which Program::Start resolves in BinDir. If no
// window of the class appears within 10 s, window_ stays null.
Intruder Intruder::Start(const RECT& where) {
  Intruder in;
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring name(self);
  name = name.substr(name.rfind(L'\\') + 1);
  const std::wstring args = L"--intruder " + std::to_wstring(where.left) + L" " + std::to_wstring(where.top) + L" " +
                            std::to_wstring(where.right - where.left) + L" " +
                            std::to_wstring(where.bottom - where.top);
  in.program_ = Program::Start(name, args);
  WaitFor([&] { return (in.window_ = FindWindowW(kIntruderClass, nullptr)) != nullptr; }, 10000);
  return in;
}

// Nulling other.window_ keeps the moved-from destructor from closing the window that now belongs
// to this object.
Intruder::Intruder(Intruder&& other) noexcept
    : program_(std::move(other.program_)), window_(std::exchange(other.window_, nullptr)) {}

// WM_CLOSE reaches DefWindowProcW, which destroys the window; WM_DESTROY then ends the loop. The
// wait is capped at 3 s, and Program's destructor ends a process still running.
Intruder::~Intruder() {
  if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
  program_.WaitExit(3000);
}

// The request is handled on the intruder's own thread, and the test blocks for at most 3 s.
void Intruder::TakeForeground() const {
  SendMessageTimeoutW(window_, kTakeForeground, 0, 0, SMTO_NORMAL, 3000, nullptr);
}
void Intruder::MakeTopmost() const { SendMessageTimeoutW(window_, kMakeTopmost, 0, 0, SMTO_NORMAL, 3000, nullptr); }
void Intruder::ResetKeys() const { SendMessageTimeoutW(window_, kResetKeys, 0, 0, SMTO_NORMAL, 3000, nullptr); }

// rfind(…, 0) == 0 is a prefix test, so a title without "keys=" at its start, for example an empty
// one, yields -1.
int Intruder::KeysReceived() const {
  const std::wstring text = WindowText(window_);
  return text.rfind(L"keys=", 0) == 0 ? _wtoi(text.c_str() + 5) : -1;
}

namespace {
// The key codes listed after `label` in the intruder's title.
std::vector<DWORD> KeyList(const std::wstring& text, const std::wstring& label) {
  std::vector<DWORD> keys;
  const std::size_t at = text.find(label);
  if (at == std::wstring::npos) return keys;
  const wchar_t* p = text.c_str() + at + label.size();
  while (*p) {
    wchar_t* end = nullptr;
    const unsigned long vk = std::wcstoul(p, &end, 10);
    if (end == p) break;
    keys.push_back(static_cast<DWORD>(vk));
    p = (*end == L',') ? end + 1 : end;
  }
  return keys;
}
}  // namespace

std::vector<DWORD> Intruder::HookKeys() const { return KeyList(WindowText(window_), L" hook="); }
std::vector<DWORD> Intruder::WindowKeys() const { return KeyList(WindowText(window_), L" window="); }

// GW_HWNDPREV walks from lockWindow towards the top of the z-order, so any match lies above the
// lock.
bool Intruder::IsAboveLock(HWND lockWindow) const {
  for (HWND h = GetWindow(lockWindow, GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV)) {
    if (h == window_) return true;
  }
  return false;
}

// ---- memory -----------------------------------------------------------------

MemoryUse ProcessMemory(DWORD pid) {
  MemoryUse use;
  // If the process cannot be opened, every count stays at its zero default.
  UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
  if (!process) return use;
  HANDLE p = process.get();
  PROCESS_MEMORY_COUNTERS_EX c{};
  c.cb = sizeof(c);
  // Passing the extended structure with its own size asks GetProcessMemoryInfo to fill
  // PrivateUsage as well.
  if (GetProcessMemoryInfo(p, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&c), sizeof(c))) {
    use.workingSet = c.WorkingSetSize;
    // Wine leaves PrivateUsage at 0; the committed size says the same there.
    use.privateBytes = c.PrivateUsage ? c.PrivateUsage : c.PagefileUsage;
  }
  // GetGuiResources counts the GDI and USER objects that the process currently holds.
  use.gdiObjects = GetGuiResources(p, GR_GDIOBJECTS);
  use.userObjects = GetGuiResources(p, GR_USEROBJECTS);
  return use;
}

}  // namespace e2e
