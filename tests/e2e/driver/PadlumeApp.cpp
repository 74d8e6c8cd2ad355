/*
 * Test-side helpers that drive the lock program from outside: they write its configuration file
 * and registry values, kill and start its executables, find its windows by class within one
 * process, and judge from those windows, the foreground window and the task-manager policy value
 * whether it is locked. PrepareMachine ends both programs and resets policies before writing the
 * record, and CleanUpMachine undoes the same state after a test and releases a stuck mouse button.
 * The notification-area helpers find the icon through the shell or through Wine's standalone tray
 * windows, then click it and walk its menu with arrow keys. The pattern helpers turn dot numbers
 * into screen points from the same grid layout the program computes and drag the mouse through
 * them, optionally watching each dot redraw.
 */
#include "tests/e2e/driver/PadlumeApp.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <iterator>

#include "core/Dpi.h"
#include "core/Win32Util.h"
#include "core/rules/PatternVerifier.h"
#include "lockscreen/FrmPattern.h"
#include "lockscreen/rules/GridModel.h"
#include "session/ShellControl.h"
#include "core/Registry.h"

namespace e2e {

const wchar_t* const kPadlumeExe = L"Padlume.exe";
const wchar_t* const kToolExe = L"PadlumeTool.exe";
// Per-user subkey (under HKEY_CURRENT_USER) that SetAppValue and AppValue read and write as text
// values.
const wchar_t* const kAppSubKey = L"SOFTWARE\\Ovix PC Lock\\System";
const wchar_t* const kRunSubKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const kWinlogonSubKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
// PolicySummary, AllPoliciesAre and ResetPolicyValues walk these four names in this order;
// PolicyKeyOf picks each one's key.
const wchar_t* const kPolicyNames[4] = {L"DisableTaskmgr", L"HideFastUserSwitching", L"NoClose", L"NoLogoff"};
// The same dot sequence as LockSettings' default pattern.
const std::vector<int> kDefaultPattern = {7, 4, 1, 5, 9, 6, 3};

namespace {

// Name of the startup Run entry that StartupRunValue reads and DeleteStartupRunValue removes.
const wchar_t* const kRunValueName = L"Ovix PC Lock";

// The key of each policy value the lock sets and clears.
const wchar_t* PolicyKeyOf(const wchar_t* name) {
  // HideFastUserSwitching goes to the machine system-policy key, NoLogoff and NoClose to the
  // user's explorer-policy key, and every other name, DisableTaskmgr included, to the user's
  // system-policy key.
  const std::wstring n(name);
  if (n == L"HideFastUserSwitching") return kPolicySystemMachineKey;
  if (n == L"NoLogoff" || n == L"NoClose") return kPolicyExplorerUserKey;
  return kPolicySystemUserKey;
}

// Passed through EnumWindows' LPARAM: pid and class go in, the first matching window (or null)
// comes out.
struct ClassSearch {
  DWORD pid;
  const wchar_t* cls;
  HWND found;
};

// Returning FALSE stops the enumeration at the first window owned by the pid whose class matches
// exactly; TRUE keeps looking.
BOOL CALLBACK TakeWindowOfClass(HWND h, LPARAM lp) {
  auto* c = reinterpret_cast<ClassSearch*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(h, &owner);
  if (owner == c->pid && ClassName(h) == c->cls) {
    c->found = h;
    return FALSE;
  }
  return TRUE;
}

// Only top-level windows are enumerated, so child windows of the program are never found; null
// when the process has no window of that class.
HWND WindowOfClass(DWORD pid, const wchar_t* className) {
  ClassSearch search{pid, className, nullptr};
  EnumWindows(&TakeWindowOfClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Machine values in the native view.
REGSAM ViewOf(HKEY root) { return root == HKEY_LOCAL_MACHINE ? KEY_WOW64_64KEY : 0; }

}  // namespace

// ---- configuration file ---------------------------------------------------

std::wstring PadlumeConfigPath() {
  // The per-user roaming application data folder, with the program's folder and file name
  // appended.
  wchar_t appData[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
  return std::wstring(appData) + L"\\Brevane\\OvixPLS.cfg";
}

// A complete record as defaults give it: default values, the default pattern, and kConfigSignature
// stamped last.
ConfigRecord DefaultConfig() {
  ConfigRecord record;
  ApplyDefaultValues(record);
  SetDefaultPattern(record);
  record.Signature = kConfigSignature;
  return record;
}

// Timers and effects off, so no automatic lock, monitor power-off, auto-hide or animation acts
// during a test.
ConfigRecord QuietConfig() {
  ConfigRecord r = DefaultConfig();
  r.AutoLockSeconds = 0;
  r.MonitorOffSeconds = 0;
  r.AutoHideSeconds = 0;
  r.Effects = 0;
  return r;
}

bool WriteConfigBytes(const std::vector<uint8_t>& bytes) {
  const std::wstring path = PadlumeConfigPath();
  DeleteFileW((path + L".good").c_str());  // the written record stands alone: no last good copy of an earlier run
  // Creates only the last folder level; it fails without harm when the folder already exists.
  CreateDirectoryW(path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
  return WriteFileBytes(path, bytes);
}

bool WriteConfig(const ConfigRecord& record) {
  // Text fields are encoded with the system ANSI codec, as ReadConfig decodes them.
  const auto bytes = EncodeConfig(record, SystemAnsiCodec());
  return WriteConfigBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::optional<std::vector<uint8_t>> ReadConfigBytes() { return ReadFileBytes(PadlumeConfigPath()); }

ConfigRecord ReadConfig() {
  const auto bytes = ReadConfigBytes();
  // A missing file is handed to the decoder as no bytes instead of failing here.
  return DecodeConfig(bytes ? *bytes : std::vector<uint8_t>(), SystemAnsiCodec());
}

void DeleteConfig() {
  // The ".good" copy goes too, so no record of an earlier run is left for the program to fall back
  // to.
  DeleteFileW(PadlumeConfigPath().c_str());
  DeleteFileW((PadlumeConfigPath() + L".good").c_str());
}

// ---- registry ---------------------------------------------------------------

std::optional<RawRegValue> ReadRegRaw(HKEY root, const wchar_t* subKey, const wchar_t* name) {
  HKEY opened = nullptr;
  // ViewOf opens machine keys in the 64-bit view, so a 32-bit test build sees the same HKLM values
  // a 64-bit process does.
  if (RegOpenKeyExW(root, subKey, 0, KEY_READ | ViewOf(root), &opened) != ERROR_SUCCESS) return std::nullopt;
  UniqueRegKey key(opened);
  RawRegValue v;
  DWORD size = 0;
  // The first query passes no buffer and only learns the type and size; the second fills the
  // buffer.
  LONG status = RegQueryValueExW(key.get(), name, nullptr, &v.type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    v.data.resize(size);
    status = RegQueryValueExW(key.get(), name, nullptr, &v.type, v.data.data(), &size);
    // Trimmed to the size actually returned; if the value grew between the two queries, the second
    // fails and the result is nullopt.
    v.data.resize(size);
  }
  if (status != ERROR_SUCCESS) return std::nullopt;
  return v;
}

// The key is created when missing; a nullopt value deletes the value, so a SavedRegValue of an
// absent value restores its absence. Errors are ignored.
void WriteRegRaw(HKEY root, const wchar_t* subKey, const wchar_t* name, const std::optional<RawRegValue>& value) {
  HKEY created = nullptr;
  if (RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS | ViewOf(root), nullptr, &created, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  UniqueRegKey key(created);
  if (value) {
    RegSetValueExW(key.get(), name, 0, value->type, value->data.data(), static_cast<DWORD>(value->data.size()));
  } else {
    RegDeleteValueW(key.get(), name);
  }
}

std::optional<std::wstring> RegText(HKEY root, const wchar_t* subKey, const wchar_t* name) {
  const auto raw = ReadRegRaw(root, subKey, name);
  if (!raw || raw->type != REG_SZ) return std::nullopt;
  // REG_SZ data normally include the terminating null, so the text is cut at the first null: the 6
  // bytes of "ab\0" give 3 characters and then "ab".
  const std::wstring text(reinterpret_cast<const wchar_t*>(raw->data.data()), raw->data.size() / sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));
}

void SetRegText(HKEY root, const wchar_t* subKey, const wchar_t* name, const std::optional<std::wstring>& value) {
  if (!value) {
    WriteRegRaw(root, subKey, name, std::nullopt);
    return;
  }
  // The terminating null is written too: (size + 1) wide characters, 6 bytes for "ab".
  const auto* bytes = reinterpret_cast<const BYTE*>(value->c_str());
  WriteRegRaw(root, subKey, name,
              RawRegValue{REG_SZ, std::vector<BYTE>(bytes, bytes + (value->size() + 1) * sizeof(wchar_t))});
}

// Captures the value (or its absence) at construction; the destructor writes exactly that back.
SavedRegValue::SavedRegValue(HKEY root, const wchar_t* subKey, const wchar_t* name)
    : root_(root), subKey_(subKey), name_(name), saved_(ReadRegRaw(root, subKey, name)) {}

SavedRegValue::~SavedRegValue() { WriteRegRaw(root_, subKey_.c_str(), name_.c_str(), saved_); }

void SetAppValue(const wchar_t* name, const std::optional<std::wstring>& value) {
  SetRegText(HKEY_CURRENT_USER, kAppSubKey, name, value);
}

std::optional<std::wstring> AppValue(const wchar_t* name) { return RegText(HKEY_CURRENT_USER, kAppSubKey, name); }

std::wstring StartupRunValue() { return GetRegValue(kRunKey, kRunValueName).Trimmed(); }

void DeleteStartupRunValue() { DeleteRegValue(kRunKey, kRunValueName); }

int32_t PolicyValue(const wchar_t* name) {
  const RegValue v = GetRegValue(PolicyKeyOf(name), name);
  // -1 when the value is missing or not a number, which keeps "unset" apart from 0.
  return v.kind == RegValue::Kind::Number ? v.number : -1;
}

void SetPolicyValue(const wchar_t* name, int32_t value) {
  // Given as decimal text with the DWORD type.
  SetRegValue(PolicyKeyOf(name), name, std::to_wstring(value), kRegDword);
}

std::string PolicySummary() {
  std::string out;
  // Gives e.g. "DisableTaskmgr=1 HideFastUserSwitching=0 NoClose=0 NoLogoff=-1 ", with a trailing
  // space.
  for (const wchar_t* name : kPolicyNames) out += Utf8(name) + "=" + std::to_string(PolicyValue(name)) + " ";
  return out;
}

bool AllPoliciesAre(int32_t value) {
  return std::all_of(std::begin(kPolicyNames), std::end(kPolicyNames),
                     [&](const wchar_t* name) { return PolicyValue(name) == value; });
}

// After the program's own clearing, each of the four names is set to an explicit 0, and the app's
// recorded policy value is deleted.
void ResetPolicyValues() {
  ClearLockPolicies();
  for (const wchar_t* name : kPolicyNames) SetPolicyValue(name, 0);
  DeleteRegValue(kAppRegistryKey, kPolicyRecordValue);
}

// ---- the machine ------------------------------------------------------------

bool PrepareMachine(const ConfigRecord& record) {
  // Both programs are ended before the registry and file are touched; the result reports only
  // whether the configuration file was written.
  KillAll(kPadlumeExe);
  KillAll(kToolExe);
  ResetPolicyValues();
  SetAppValue(L"FirstRun", std::nullopt);
  DeleteStartupRunValue();
  return WriteConfig(record);
}

void CleanUpMachine() {
  KillAll(kPadlumeExe);
  KillAll(kToolExe);
  ResetPolicyValues();
  DeleteStartupRunValue();
  // Release a button that a failed step may have left pressed.
  POINT at{};
  // Released where the pointer already is, so the pointer does not jump.
  GetCursorPos(&at);
  MouseUp(at.x, at.y);
}

// ---- starting the programs ----------------------------------------------------

namespace {
// No Padlume left, and Wine has dropped the icon of a killed one (it keeps it
// until the pointer passes over it otherwise).
void EndEveryPadlume() {
  KillAll(kPadlumeExe);
  // Waits up to 3 s; a tray that keeps an icon does not stop the start.
  WaitFor([] { return TrayIconWindows().empty(); }, 3000);
}

Program AwaitStart(Program p, Await await) {
  // With Await::TrayIcon waits up to 15 s for exactly one icon; on timeout the process is returned
  // all the same.
  if (await == Await::TrayIcon) WaitFor([] { return SingleTrayIcon() != nullptr; }, 15000);
  return p;
}
}  // namespace

Program StartPadlume(const std::wstring& args, Await await) {
  // Every start first ends all running copies, so at most one runs.
  EndEveryPadlume();
  return AwaitStart(Program::Start(kPadlumeExe, args), await);
}

Program StartPadlumeCommandLine(const std::wstring& commandLine, Await await) {
  EndEveryPadlume();
  return AwaitStart(Program::StartCommandLine(commandLine), await);
}

Program StartTool(const std::wstring& args) {
  // Only the tool is ended; a running program stays.
  KillAll(kToolExe);
  return Program::Start(kToolExe, args);
}

// ---- Padlume's windows and its lock ----------------------------------------------

HWND TrayForm(DWORD pid) { return WindowOfClass(pid, L"PadlumeFrmTray"); }
HWND CoverWindow(DWORD pid) { return WindowOfClass(pid, L"PadlumeCover"); }
HWND PatternWindow(DWORD pid) { return WindowOfClass(pid, L"PadlumePattern"); }

bool IsLocked(DWORD pid) {
  HWND cover = CoverWindow(pid), pattern = PatternWindow(pid);
  // Locked needs both windows to exist and be visible; IsUnlocked needs both to exist and be
  // hidden, so a process whose windows are not created yet is neither.
  return cover && pattern && IsWindowVisible(cover) && IsWindowVisible(pattern);
}

bool IsUnlocked(DWORD pid) {
  HWND cover = CoverWindow(pid), pattern = PatternWindow(pid);
  return cover && pattern && !IsWindowVisible(cover) && !IsWindowVisible(pattern);
}

bool WaitLocked(DWORD pid, int timeoutMs) {
  return WaitFor(
      [&] {
        // Each poll also needs the task-manager policy set to 1 and the pattern window in the
        // foreground.
        return IsLocked(pid) && PolicyValue(L"DisableTaskmgr") == 1 && GetForegroundWindow() == PatternWindow(pid);
      },
      timeoutMs);
}

bool WaitUnlocked(DWORD pid, int timeoutMs) {
  const DWORD start = GetTickCount();
  if (!WaitFor([&] { return IsUnlocked(pid); }, timeoutMs)) return false;
  // The unlock has ended once the program answers again: the other monitors'
  // covers and the display-change watch go after the cover.
  const HWND tray = TrayForm(pid);
  // Time left of the whole timeout: with 10000 ms and an unlock that took 9000 ms, 1000 ms remain,
  // raised to the 2000 ms floor. Without a tray form, the hidden windows alone count as unlocked.
  const int left = timeoutMs - static_cast<int>(GetTickCount() - start);
  return !tray || WaitResponsive(tray, left > 2000 ? left : 2000);
}

bool WaitReady(DWORD pid, int timeoutMs) {
  return WaitFor(
      [&] {
        HWND tray = TrayForm(pid);
        // Ready means the tray form and both lock windows exist (shown or not) and the shell holds
        // the tray icon.
        return tray && CoverWindow(pid) && PatternWindow(pid) && TrayIconShown(tray);
      },
      timeoutMs, 50);
}

std::string LockSummary(DWORD pid) {
  // Each window reads "missing", "shown" or "hidden".
  auto state = [](HWND h) { return !h ? std::string("missing") : IsWindowVisible(h) ? "shown" : "hidden"; };
  HWND tray = TrayForm(pid);
  HWND foreground = GetForegroundWindow();
  return "cover window (PadlumeCover) " + state(CoverWindow(pid)) + ", pattern window (PadlumePattern) " +
         state(PatternWindow(pid)) + ", tray form (PadlumeFrmTray) " + (tray ? "loaded" : "missing") + ", tray icon " +
         (tray && TrayIconShown(tray) ? "shown" : "not shown") + ", foreground " +
         (foreground ? Utf8(ClassName(foreground)) : std::string("none")) + ", " + PolicySummary();
}

// ---- notification area --------------------------------------------------------

std::vector<HWND> TrayIconWindows() {
  std::vector<HWND> icons;
  // Wine's X11 standalone tray: each visible child icon window counts. Without that tray window
  // the list is empty.
  HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
  if (!tray) return icons;
  for (HWND child = FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr); child;
       child = FindWindowExW(tray, child, L"__winex11_tray_icon", nullptr)) {
    if (IsWindowVisible(child)) icons.push_back(child);
  }
  return icons;
}

HWND SingleTrayIcon() {
  const auto icons = TrayIconWindows();
  // Null with no icon or with more than one, so a leftover icon of a killed copy makes it null.
  return icons.size() == 1 ? icons[0] : nullptr;
}

bool TrayIconShown(HWND trayForm) {
  if (!trayForm) return false;
  // Modifying nothing succeeds only for an icon the shell holds.
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = trayForm;
  data.uID = 0;
  data.uFlags = 0;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

std::optional<POINT> TrayIconPoint(HWND trayForm) {
  using GetRectFn = HRESULT(WINAPI*)(const NOTIFYICONIDENTIFIER*, RECT*);
  if (HMODULE shell = GetModuleHandleW(L"shell32.dll")) {
    if (auto getRect = reinterpret_cast<GetRectFn>(GetProcAddress(shell, "Shell_NotifyIconGetRect"))) {
      NOTIFYICONIDENTIFIER id{};
      id.cbSize = sizeof(id);
      id.hWnd = trayForm;
      id.uID = 0;
      RECT r{};
      // A zero-width rectangle counts as failure; the rectangle (100,200)-(116,216) gives the
      // point (108,208).
      if (getRect(&id, &r) == S_OK && r.right > r.left) return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
  }
  HWND icon = SingleTrayIcon();
  if (!icon) return std::nullopt;
  return CenterOf(icon);
}

bool ClickTrayIcon(HWND trayForm, bool right) {
  const auto at = TrayIconPoint(trayForm);
  if (!at) return false;
  Click(at->x, at->y, right);
  return true;
}

namespace {
BOOL CALLBACK CollectBalloon(HWND hwnd, LPARAM param) {
  constexpr LONG kBalloonStyle = 0x40;  // TTS_BALLOON
  if (ClassName(hwnd) != L"tooltips_class32" || !IsWindowVisible(hwnd) ||
      !(GetWindowLongW(hwnd, GWL_STYLE) & kBalloonStyle)) {
    return TRUE;
  }
  wchar_t text[512] = {};
  DWORD_PTR length = 0;
  // At most 511 characters plus the null; a hung tooltip is skipped after 1 s. Visible balloon
  // tooltips of every process are collected.
  if (SendMessageTimeoutW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, &length))
    reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(text);
  return TRUE;
}
}  // namespace

std::vector<std::wstring> ShownTrayBalloons() {
  std::vector<std::wstring> texts;
  EnumWindows(&CollectBalloon, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

std::optional<std::wstring> WaitTrayBalloon(const std::wstring& part, int timeoutMs) {
  std::optional<std::wstring> found;
  WaitFor(
      [&] {
        for (const auto& text : ShownTrayBalloons()) {
          // Every shown balloon is scanned, so the last match in enumeration order wins.
          if (text.find(part) != std::wstring::npos) found = text;
        }
        return found.has_value();
      },
      timeoutMs, 100);
  return found;
}

bool IsAttemptsNotice(const std::wstring& text, int count, bool alarm, const SYSTEMTIME& from, const SYSTEMTIME& to) {
  // Either end's minute is accepted, so a notice made just before or just after a minute change
  // matches, e.g. 09:59 or 10:00. Count and alarm clause must match exactly.
  for (const SYSTEMTIME& at : {from, to}) {
    wchar_t minute[8] = {};
    // "HH:MM" is 5 characters plus the null, within the 8-character buffer.
    swprintf(minute, 8, L"%02u:%02u", at.wHour, at.wMinute);
    const std::wstring expected = L"锁定期间有 " + std::to_wstring(count) + L" 次错误的解锁尝试，最近一次在 " + minute +
                                  (alarm ? L"，已触发报警。" : L"，未触发报警。");
    if (text == expected) return true;
  }
  return false;
}

HWND OpenTrayMenu(DWORD pid) {
  if (!ClickTrayIcon(TrayForm(pid), true)) return nullptr;
  // #32768 is the system's menu window class; it is looked for among the program's top windows for
  // up to 5 s, then given 200 ms to settle.
  HWND menu = WaitTopWindow(pid, L"#32768", nullptr, 5000);
  if (menu) Settle(200);
  return menu;
}

bool PickTrayItem(HWND menu, TrayItem item) {
  if (item == TrayItem::Exit) {
    KeyPress(VK_UP);  // from no selection the last item
  } else {
    // Down is pressed as many times as the item's enum value, 60 ms apart; success means the menu
    // window hid within 5 s of Return.
    for (int i = 0; i < static_cast<int>(item); ++i) {
      KeyPress(VK_DOWN);
      Settle(60);
    }
  }
  KeyPress(VK_RETURN);
  return WaitFor([&] { return !IsWindowVisible(menu); }, 5000);
}

bool CloseTrayMenu(HWND menu) {
  KeyPress(VK_ESCAPE);
  return WaitFor([&] { return !IsWindowVisible(menu); }, 3000);
}

bool ChooseTrayItem(DWORD pid, TrayItem item, const std::function<void()>& beforeChoosing) {
  HWND menu = OpenTrayMenu(pid);
  if (!menu) return false;
  // Runs while the menu is open, before any key is pressed.
  if (beforeChoosing) beforeChoosing();
  return PickTrayItem(menu, item);
}

// Row by row from the screen, so whatever covers the window is read too; width × height values.
std::vector<COLORREF> CapturePixels(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  std::vector<COLORREF> pixels;
  WindowDc screen(nullptr);
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) pixels.push_back(GetPixel(screen.get(), x, y));
  }
  return pixels;
}

namespace {
long long Distance(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
  // -1 for different sizes makes Resembles false. Otherwise the sum of channel differences:
  // (10,20,30) against (12,20,25) adds 2+0+5 = 7.
  if (a.size() != b.size()) return -1;
  long long sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sum += std::abs(GetRValue(a[i]) - GetRValue(b[i])) + std::abs(GetGValue(a[i]) - GetGValue(b[i])) +
           std::abs(GetBValue(a[i]) - GetBValue(b[i]));
  }
  return sum;
}
}  // namespace

bool Resembles(const std::vector<COLORREF>& pixels, const std::vector<COLORREF>& expected,
               const std::vector<COLORREF>& other) {
  const long long toExpected = Distance(pixels, expected), toOther = Distance(pixels, other);
  // Strictly closer to expected than to other; a tie is false.
  return toExpected >= 0 && toOther >= 0 && toExpected < toOther;
}

std::wstring HoverTooltip(HWND icon, int timeoutMs) {
  const POINT c = CenterOf(icon);
  // Moving off by 2 px and back makes a move event reach the icon even when the pointer already
  // rests on it.
  MouseMoveTo(c.x - 2, c.y - 2);
  Sleep(50);
  MouseMoveTo(c.x, c.y);
  DWORD trayPid = 0;
  GetWindowThreadProcessId(icon, &trayPid);
  std::wstring text;
  WaitFor(
      [&] {
        // Tooltips of the process owning the icon; the first with non-empty text ends the wait.
        for (HWND h : TopWindows(trayPid)) {
          if (ClassName(h) != L"tooltips_class32") continue;
          wchar_t buf[256] = {};
          // The tooltip answers WM_GETTEXT with the text it shows (marshalled across processes).
          SendMessageTimeoutW(h, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 1000, nullptr);
          if (buf[0]) {
            text = buf;
            return true;
          }
        }
        return false;
      },
      timeoutMs, 50);
  return text;
}

// Under Wine the handle of a started Unix program cannot be waited on (the
// wait fails at once), so SaveScreenAsSeen waits for the finished PNG file.
bool SaveDisplayScreenshot(const std::wstring& name) { return SaveScreenAsSeen(name); }

namespace {
LRESULT CALLBACK FocusProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, msg, wp, lp); }
}  // namespace

FocusWindow::FocusWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &FocusProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  wc.lpszClassName = L"PadlumeTestFocus";
  // A second FocusWindow reuses the class already registered; the failing registration is ignored.
  RegisterClassW(&wc);
  window_.reset(CreateWindowExW(0, L"PadlumeTestFocus", L"test focus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 900, 500, 200,
                                120, nullptr, nullptr, wc.hInstance, nullptr));
  Activate();
}

void FocusWindow::Activate() {
  HWND hwnd = window_.get();
  if (!hwnd) return;
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  SetFocus(hwnd);
  // Waits up to 2 s; the window may still not be foreground when it returns.
  WaitFor([&] { return GetForegroundWindow() == hwnd; }, 2000);
}

void PressWinKey(WORD key) { KeyChord({VK_LWIN, key}); }

// ---- patterns -------------------------------------------------------------------

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

GridLayout Layout(int gridSize) {
  GridLayout layout;
  // As the program lays out its lock window: at the primary monitor's DPI.
  ComputeGridLayout(layout, gridSize, ScreenWidth(), ScreenHeight(), PrimaryMonitorDpi());
  // The alarm picture place is computed from the same screen size and DPI as the grid.
  ComputeAlarmPicturePlace(layout, ScreenWidth(), ScreenHeight(), PrimaryMonitorDpi());
  return layout;
}

PatternPath LockPath(const GridLayout& layout, const std::vector<int>& dots) {
  PatternPath path;
  for (int d : dots) {
    // Dot numbers index LockDots directly and must be valid for the grid size.
    const DotLayout& dot = layout.LockDots[static_cast<std::size_t>(d)];
    path.centres.push_back(POINT{dot.CenterX, dot.CenterY});
    path.dots.push_back(Region{dot.Left, dot.Top, dot.Size, dot.Size});
  }
  return path;
}

POINT LockMidpoint(const GridLayout& layout, int a, int b) {
  // Integer midpoint: centres at x 100 and 201 give 150.
  return POINT{(layout.LockDots[a].CenterX + layout.LockDots[b].CenterX) / 2,
               (layout.LockDots[a].CenterY + layout.LockDots[b].CenterY) / 2};
}

PatternPath DialogPath(HWND picture, const GridLayout& layout, const std::vector<int>& dots) {
  PatternPath path;
  RECT client{};
  GetClientRect(picture, &client);
  // The picture's shown width; a zero width falls back to the design size, that is no scaling.
  const int shown = client.right > 0 ? client.right : kDialogPanelSize;
  // Rounded scaling: when shown is half the panel, design 101 gives (101·P/2 + P/2)/P = 51.
  auto scaled = [&](int design) { return (design * shown + kDialogPanelSize / 2) / kDialogPanelSize; };
  for (int d : dots) {
    const DotLayout& dot = layout.DialogDots[static_cast<std::size_t>(d)];
    const POINT corner = ClientPoint(picture, scaled(dot.Left), scaled(dot.Top));
    path.centres.push_back(ClientPoint(picture, scaled(dot.CenterX), scaled(dot.CenterY)));
    // Size taken from scaled edges, so neighbouring dots keep the same rounding as their corners.
    const int size = scaled(dot.Left + dot.Size) - scaled(dot.Left);
    path.dots.push_back(Region{corner.x, corner.y, size, size});
  }
  return path;
}

void PressAndDrag(const PatternPath& path, Pace pace, const std::function<void(std::size_t)>& onDot) {
  if (path.centres.empty()) return;
  // Watching needs a region for every centre; otherwise each dot gets a fixed 60 ms.
  const bool watch = pace == Pace::WatchDots && path.dots.size() == path.centres.size();
  std::vector<uint32_t> before;
  auto look = [&](std::size_t i) {
    // The dot's pixels are taken before the cursor gets there, for reach to compare against.
    if (watch) before = Capture(path.dots[i]);
  };
  auto reach = [&](std::size_t i) {
    if (!watch) {
      Sleep(60);
      return;
    }
    // Waits up to 1.5 s for the dot to redraw (mean difference above 12); a timeout passes
    // silently.
    WaitFor([&] { return MeanDifference(Capture(path.dots[i]), before) > 12.0; }, 1500, 10);
  };
  const POINT first = path.centres[0];
  MouseMoveTo(first.x, first.y);
  // Waits up to 2 s for the cursor to arrive, then 300 ms, before pressing.
  WaitFor(
      [&] {
        POINT p{};
        GetCursorPos(&p);
        return p.x == first.x && p.y == first.y;
      },
      2000);
  Settle(300);
  look(0);
  MouseDown(first.x, first.y);
  reach(0);
  if (onDot) onDot(0);
  for (std::size_t i = 1; i < path.centres.size(); ++i) {
    const POINT a = path.centres[i - 1], b = path.centres[i];
    look(i);
    const int dx = b.x - a.x, dy = b.y - a.y;
    // Steps of about 4 px: dx 120, dy -30 gives 120/4 + 1 = 31 steps, and step 31 lands exactly on
    // b.
    const int steps = std::max(std::abs(dx), std::abs(dy)) / 4 + 1;
    for (int s = 1; s <= steps; ++s) {
      MouseMoveTo(a.x + dx * s / steps, a.y + dy * s / steps);
      Sleep(8);
    }
    reach(i);
    if (onDot) onDot(i);
  }
}

void Release(const PatternPath& path) {
  // Released at the last centre, where PressAndDrag left the pointer.
  if (!path.centres.empty()) MouseUp(path.centres.back().x, path.centres.back().y);
}

void DrawPattern(const PatternPath& path, Pace pace) {
  PressAndDrag(path, pace);
  // A 30 ms pause between the last move and the release.
  Sleep(30);
  Release(path);
}

bool IsLockWindowClass(const std::wstring& cls) {
  // The classes a lock may show; StrayWindow reports any other.
  return cls == L"PadlumeCover" || cls == L"PadlumePattern" || cls == L"PadlumePatternPanel" ||
         cls == L"PadlumeSecondaryCover" || cls == L"PadlumeDisplayChangeCover";
}

bool GuardReady(DWORD guardPid) {
  if (!guardPid) return false;
  // Hidden windows too: the ready cover waits out of sight.
  for (HWND h = FindWindowExW(nullptr, nullptr, L"PadlumeGuardCover", nullptr); h;
       h = FindWindowExW(nullptr, h, L"PadlumeGuardCover", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    if (owner == guardPid) return true;
  }
  return false;
}

namespace {
DWORD LivingOwnerOf(const wchar_t* cls) {
  for (HWND h = FindWindowExW(nullptr, nullptr, cls, nullptr); h; h = FindWindowExW(nullptr, h, cls, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    // A zero wait that times out means the process still runs; the first living owner is returned.
    UniqueKernelHandle process(owner ? OpenProcess(SYNCHRONIZE, FALSE, owner) : nullptr);
    // The windows of an ended process can stay listed for a moment.
    if (process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) return owner;
  }
  return 0;
}
}  // namespace

DWORD GuardPid() { return LivingOwnerOf(L"PadlumeGuardCover"); }
DWORD ProgramPid() { return LivingOwnerOf(L"PadlumeGuardLink"); }

std::wstring StrayWindow(DWORD pid) {
  for (HWND h : TopWindows(pid)) {
    const std::wstring cls = ClassName(h);
    // The first of the process's top windows outside the lock classes, as class and quoted title;
    // empty when there is none.
    if (!IsLockWindowClass(cls)) return cls + L" \"" + WindowText(h) + L"\"";
  }
  return L"";
}

}  // namespace e2e

namespace e2e {

bool WaitPatternJudged(HWND pattern, int timeoutMs) {
  if (!pattern) return false;
  // Asks the window through its own query message; answer 1 means a check is running, and a failed
  // or timed-out send counts as none.
  const auto checking = [pattern] {
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(pattern, FrmPattern::kCheckingQuery, 0, 0, SMTO_NORMAL, 1000, &answer) != 0 &&
           answer == 1;
  };
  // The release reaches the window some moments after the input was sent
  // (under Wine after answers to sent messages): a check starts then, and
  // lasts at least its 700 ms show. A release the window ignores (during the
  // siren, or with no pattern drawn) starts none.
  WaitFor(checking, 1500, 10);
  // True once the check is over or the window is gone.
  return WaitFor([&] { return !checking() || !IsWindow(pattern); }, timeoutMs);
}

bool TakenOver(const std::optional<std::vector<uint8_t>>& file, const std::vector<uint8_t>& written) {
  // Both need at least a full record; bytes past it are not compared.
  if (!file || file->size() < kConfigFileSize || written.size() < kConfigFileSize) return false;
  for (std::size_t i = 0; i < kConfigFileSize; ++i) {
    // The pattern field is skipped; every other byte must equal what the test wrote.
    if (i >= ConfigOffset::Pattern && i < ConfigOffset::Pattern + 4 * kPatternLength) continue;
    if ((*file)[i] != written[i]) return false;
  }
  const std::vector<uint8_t> record(file->begin(), file->begin() + kConfigFileSize);
  // And the pattern must now be stored in the verifier form.
  return StoredFormOf(DecodeConfig(record, SystemAnsiCodec()).Pattern) == StoredPatternForm::Verifier;
}

}  // namespace e2e
