#include "tests/e2e/driver/PadlumeApp.h"

#include <shlobj.h>

#include <cstdlib>

#include "core/Win32Util.h"
#include "lockscreen/rules/GridModel.h"
#include "session/ShellControl.h"
#include "core/Registry.h"

namespace e2e {

const wchar_t* const kPadlumeExe = L"Padlume.exe";

namespace {

const wchar_t* const kAppSubKey = L"SOFTWARE\\Ovix PC Lock\\System";

// The key of each policy value the lock sets and clears.
const wchar_t* PolicyKeyOf(const wchar_t* name) {
  const std::wstring n(name);
  if (n == L"HideFastUserSwitching") return kPolicySystemMachineKey;
  if (n == L"NoLogoff" || n == L"NoClose") return kPolicyExplorerUserKey;
  return kPolicySystemUserKey;
}

struct ClassSearch {
  DWORD pid;
  const wchar_t* cls;
  HWND found;
};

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

HWND WindowOfClass(DWORD pid, const wchar_t* className) {
  ClassSearch search{pid, className, nullptr};
  EnumWindows(&TakeWindowOfClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

std::wstring PadlumeConfigPath() {
  wchar_t appData[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
  return std::wstring(appData) + L"\\Brevane\\OvixPLS.cfg";
}

ConfigRecord QuietConfig() {
  ConfigRecord r;
  ApplyDefaultValues(r);
  SetDefaultPattern(r);
  r.AutoLockSeconds = 0;
  r.MonitorOffSeconds = 0;
  r.AutoHideSeconds = 0;
  r.Effects = 0;
  r.Signature = kConfigSignature;
  return r;
}

bool WriteConfigBytes(const std::vector<uint8_t>& bytes) {
  const std::wstring path = PadlumeConfigPath();
  DeleteFileW((path + L".good").c_str());  // the written record stands alone: no last good copy of an earlier run
  CreateDirectoryW(path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  CloseHandle(file);
  return ok && wrote == bytes.size();
}

bool WriteConfig(const ConfigRecord& record) {
  const auto bytes = EncodeConfig(record, SystemAnsiCodec());
  return WriteConfigBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::optional<std::vector<uint8_t>> ReadConfigBytes() {
  HANDLE file = CreateFileW(PadlumeConfigPath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<uint8_t> bytes(4096);
  DWORD got = 0;
  ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(file);
  bytes.resize(got);
  return bytes;
}

void DeleteConfig() {
  DeleteFileW(PadlumeConfigPath().c_str());
  DeleteFileW((PadlumeConfigPath() + L".good").c_str());
}

void SetAppValue(const wchar_t* name, const std::optional<std::wstring>& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kAppSubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  if (value) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                   static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
  } else {
    RegDeleteValueW(key, name);
  }
  RegCloseKey(key);
}

std::optional<std::wstring> AppValue(const wchar_t* name) {
  wchar_t buf[1024] = {};
  DWORD size = sizeof(buf) - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CURRENT_USER, kAppSubKey, name, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(buf);
}

int PolicyValue(const wchar_t* name) {
  const RegValue v = GetRegValue(PolicyKeyOf(name), name);
  return v.kind == RegValue::Kind::Number ? v.number : -1;
}

void SetPolicyValue(const wchar_t* name, DWORD value) {
  SetRegValue(PolicyKeyOf(name), name, std::to_wstring(value), kRegDword);
}

Program StartPadlume(const std::wstring& args, bool waitForTray) {
  KillAll(kPadlumeExe);
  // An icon of a killed program stays until the pointer passes over it; wait for Wine to drop it.
  WaitFor([] { return TrayIconWindows().empty(); }, 3000);
  Program p = Program::Start(kPadlumeExe, args);
  if (waitForTray) WaitFor([] { return SingleTrayIcon() != nullptr; }, 15000);
  return p;
}

HWND TrayForm(DWORD pid) { return WindowOfClass(pid, L"PadlumeFrmTray"); }
HWND CoverWindow(DWORD pid) { return WindowOfClass(pid, L"PadlumeCover"); }
HWND PatternWindow(DWORD pid) { return WindowOfClass(pid, L"PadlumePattern"); }

bool LooksLocked(DWORD pid) {
  HWND cover = CoverWindow(pid), pattern = PatternWindow(pid);
  return cover && pattern && IsWindowVisible(cover) && IsWindowVisible(pattern);
}

bool WaitLocked(DWORD pid, int timeoutMs) {
  return WaitFor([&] { return LooksLocked(pid) && PolicyValue(L"DisableTaskmgr") == 1; }, timeoutMs);
}

std::vector<HWND> TrayIconWindows() {
  std::vector<HWND> icons;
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
  return icons.size() == 1 ? icons[0] : nullptr;
}

POINT CenterOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::vector<COLORREF> CapturePixels(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  std::vector<COLORREF> pixels;
  HDC screen = GetDC(nullptr);
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) pixels.push_back(GetPixel(screen, x, y));
  }
  ReleaseDC(nullptr, screen);
  return pixels;
}

namespace {
long long Distance(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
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
  return toExpected >= 0 && toOther >= 0 && toExpected < toOther;
}

std::wstring HoverTooltip(HWND icon, int timeoutMs) {
  const POINT c = CenterOf(icon);
  MouseMoveTo(c.x - 2, c.y - 2);
  Sleep(50);
  MouseMoveTo(c.x, c.y);
  DWORD trayPid = 0;
  GetWindowThreadProcessId(icon, &trayPid);
  std::wstring text;
  WaitFor(
      [&] {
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
  RegisterClassW(&wc);
  hwnd_ = CreateWindowExW(0, L"PadlumeTestFocus", L"test focus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 900, 500, 200,
                          120, nullptr, nullptr, wc.hInstance, nullptr);
  Activate();
}

FocusWindow::~FocusWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
}

void FocusWindow::Activate() {
  if (!hwnd_) return;
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
  WaitFor([&] { return GetForegroundWindow() == hwnd_; }, 2000);
}

void PressWinKey(WORD key) { KeyChord({VK_LWIN, key}); }

}  // namespace e2e
