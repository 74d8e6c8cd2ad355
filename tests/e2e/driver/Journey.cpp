#include "tests/e2e/driver/Journey.h"

#include <commctrl.h>
#include <gdiplus.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include "core/Win32Util.h"
#include "core/rules/TextRules.h"
#include "session/ShellControl.h"
#include "core/Registry.h"

namespace journey {

namespace {

const wchar_t* const kProgram = L"Padlume.exe";
const wchar_t* const kRunValueName = L"Ovix PC Lock";

// GDI+ for the whole test program.
class GdiPlusSession {
 public:
  GdiPlusSession() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
  }
  ~GdiPlusSession() {
    if (token_) Gdiplus::GdiplusShutdown(token_);
  }

 private:
  ULONG_PTR token_ = 0;
};

void EnsureGdiPlus() { static GdiPlusSession session; }

}  // namespace

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// ---- the machine -------------------------------------------------------------

ConfigRecord DefaultConfig() {
  ConfigRecord record;
  ApplyDefaultValues(record);
  SetDefaultPattern(record);
  record.Signature = kConfigSignature;
  return record;
}

std::wstring StartupRunValue() { return GetRegValue(kRunKey, kRunValueName).Trimmed(); }

void DeleteStartupRunValue() { DeleteRegValue(kRunKey, kRunValueName); }

const Policy kPolicies[4] = {
    {L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", L"DisableTaskmgr"},
    {L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", L"HideFastUserSwitching"},
    {L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", L"NoClose"},
    {L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", L"NoLogoff"},
};

int32_t PolicyValue(const Policy& policy) {
  const RegValue v = GetRegValue(policy.key, policy.name);
  return v.kind == RegValue::Kind::Number ? v.number : -1;
}

void SetPolicyValue(const Policy& policy, int32_t value) {
  SetRegValue(policy.key, policy.name, std::to_wstring(value), kRegDword);
}

std::string PolicySummary() {
  std::string out;
  for (const Policy& p : kPolicies) {
    out += Utf8(p.name) + "=" + std::to_string(PolicyValue(p)) + " ";
  }
  return out;
}

bool AllPoliciesAre(int32_t value) {
  return std::all_of(std::begin(kPolicies), std::end(kPolicies),
                     [&](const Policy& p) { return PolicyValue(p) == value; });
}

void PrepareMachine(const ConfigRecord& record) {
  e2e::KillAll(kProgram);
  e2e::KillAll(L"PadlumeTool.exe");
  ClearLockPolicies();
  e2e::SetAppValue(L"FirstRun", std::wstring(L"1"));
  DeleteStartupRunValue();
  e2e::WriteConfig(record);
}

void CleanUpMachine() {
  e2e::KillAll(kProgram);
  e2e::KillAll(L"PadlumeTool.exe");
  ClearLockPolicies();
  e2e::SetAppValue(L"FirstRun", std::wstring(L"1"));
  DeleteStartupRunValue();
  // Release a button that a failed step may have left pressed.
  POINT at{};
  GetCursorPos(&at);
  e2e::MouseUp(at.x, at.y);
}

// ---- the desktop --------------------------------------------------------------

namespace {
constexpr int kWorkTop = 60;  // the work window leaves the tray window above it free
}  // namespace

bool IsDesktopGreen(COLORREF c) { return GetRValue(c) < 40 && GetGValue(c) > 215 && GetBValue(c) < 40; }

namespace {
LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterPlainClass(const wchar_t* name, HBRUSH background) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = name;
  wc.hbrBackground = background;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  RegisterClassW(&wc);
}
}  // namespace

Desktop::Desktop() {
  ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  thread_ = std::thread([this] { Run(); });
  WaitForSingleObject(ready_, 10000);
  // A session starts with the shell on view (Wine keeps its taskbar window hidden).
  ShowShell();
}

Desktop::~Desktop() {
  if (threadId_) PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
  if (thread_.joinable()) thread_.join();
  if (ready_) CloseHandle(ready_);
}

void Desktop::Run() {
  threadId_ = GetCurrentThreadId();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // Stand-ins for the shell's windows, out of sight; the lock finds them by class.
  RegisterPlainClass(L"Progman", nullptr);
  RegisterPlainClass(L"ShellDll_DefView", nullptr);
  RegisterPlainClass(L"JourneyWork", CreateSolidBrush(RGB(0, 255, 0)));
  if (!FindWindowW(L"Progman", nullptr)) {
    progman_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"Progman", L"Program Manager", WS_POPUP | WS_VISIBLE, -300, -300, 20,
                               20, nullptr, nullptr, instance, nullptr);
  }
  HWND desktop = FindWindowW(L"Progman", nullptr);
  icons_ = desktop ? FindWindowExW(desktop, nullptr, L"ShellDll_DefView", nullptr) : nullptr;
  if (desktop && !icons_) {
    icons_ = CreateWindowExW(0, L"ShellDll_DefView", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, desktop, nullptr,
                             instance, nullptr);
  }
  button_ = FindWindowW(L"Button", nullptr);
  if (!button_) {
    button_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"Button", L"Start", WS_POPUP | WS_VISIBLE, -300, -260, 20, 20,
                              nullptr, nullptr, instance, nullptr);
  }
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  work_ = CreateWindowExW(0, L"JourneyWork", L"Journey work", WS_POPUP | WS_VISIBLE, 0, kWorkTop, w, h - kWorkTop,
                          nullptr, nullptr, instance, nullptr);
  SetForegroundWindow(work_);
  UpdateWindow(work_);
  SetEvent(ready_);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (work_) DestroyWindow(work_);
  if (button_ && GetWindowThreadProcessId(button_, nullptr) == threadId_) DestroyWindow(button_);
  if (progman_) DestroyWindow(progman_);
}

bool Desktop::ShellShown() const {
  return IsWindowVisible(icons_) && IsWindowVisible(Taskbar()) && IsWindowVisible(button_);
}

bool Desktop::ShellHidden() const {
  return !IsWindowVisible(icons_) && !IsWindowVisible(Taskbar()) && !IsWindowVisible(button_);
}

std::string Desktop::ShellSummary() const {
  auto state = [](HWND h) { return !h ? std::string("missing") : IsWindowVisible(h) ? "shown" : "hidden"; };
  return "desktop icons " + state(icons_) + ", taskbar " + state(Taskbar()) + ", start button " + state(button_);
}

void Desktop::ShowShell() {
  for (HWND h : {icons_, Taskbar(), button_}) {
    if (h) ShowWindow(h, SW_SHOW);
  }
}

void Desktop::HideShell() {
  for (HWND h : {icons_, Taskbar(), button_}) {
    if (h) ShowWindow(h, SW_HIDE);
  }
}

void Desktop::Activate() {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  e2e::Click(w - 40, h - 40);
  e2e::WaitFor([&] { return GetForegroundWindow() == work_; }, 2000);
}

// ---- the program -----------------------------------------------------------------

e2e::Program StartPadlume(const std::wstring& args) {
  e2e::KillAll(kProgram);
  // Wine keeps the icon of a killed program until the pointer passes over it.
  e2e::WaitFor([] { return e2e::TrayIconWindows().empty(); }, 3000);
  return e2e::Program::Start(kProgram, args);
}

e2e::Program StartPadlumeCommandLine(const std::wstring& commandLine) {
  e2e::KillAll(kProgram);
  e2e::WaitFor([] { return e2e::TrayIconWindows().empty(); }, 3000);
  return e2e::Program::StartCommandLine(commandLine);
}

bool IsLocked(DWORD pid) {
  HWND cover = e2e::CoverWindow(pid), pattern = e2e::PatternWindow(pid);
  return cover && pattern && IsWindowVisible(cover) && IsWindowVisible(pattern);
}

bool IsUnlocked(DWORD pid) {
  HWND cover = e2e::CoverWindow(pid), pattern = e2e::PatternWindow(pid);
  return cover && pattern && !IsWindowVisible(cover) && !IsWindowVisible(pattern);
}

bool WaitReady(DWORD pid, int timeoutMs) {
  return e2e::WaitFor(
      [&] {
        HWND tray = e2e::TrayForm(pid);
        return tray && e2e::CoverWindow(pid) && e2e::PatternWindow(pid) && TrayIconShown(tray);
      },
      timeoutMs, 50);
}

bool WaitLocked(DWORD pid, int timeoutMs) { return e2e::WaitFor([&] { return IsLocked(pid); }, timeoutMs, 20); }

bool WaitUnlocked(DWORD pid, int timeoutMs) {
  return e2e::WaitFor([&] { return IsUnlocked(pid); }, timeoutMs, 20);
}

std::string LockSummary(DWORD pid) {
  auto state = [](HWND h) { return !h ? std::string("missing") : IsWindowVisible(h) ? "shown" : "hidden"; };
  HWND tray = e2e::TrayForm(pid);
  return "cover window (PadlumeCover) " + state(e2e::CoverWindow(pid)) + ", pattern window (PadlumePattern) " +
         state(e2e::PatternWindow(pid)) + ", tray form (PadlumeFrmTray) " + (tray ? "loaded" : "missing") +
         ", tray icon " + (tray && TrayIconShown(tray) ? "shown" : "not shown");
}

void PressLockHotkey(Desktop& desktop) {
  desktop.Activate();
  e2e::KeyChord({VK_LWIN, 'A'});
}

// ---- the tray -------------------------------------------------------------------------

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
      if (getRect(&id, &r) == S_OK && r.right > r.left) return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
  }
  HWND icon = e2e::SingleTrayIcon();
  if (!icon) return std::nullopt;
  return e2e::CenterOf(icon);
}

bool ClickTrayIcon(HWND trayForm, bool right) {
  const auto at = TrayIconPoint(trayForm);
  if (!at) return false;
  e2e::Click(at->x, at->y, right);
  return true;
}

HWND WaitPopupMenu(DWORD pid, int timeoutMs) { return e2e::WaitTopWindow(pid, L"#32768", nullptr, timeoutMs); }

bool ChooseTrayItem(DWORD pid, TrayItem item, const std::function<void()>& beforeChoosing) {
  HWND tray = e2e::TrayForm(pid);
  if (!ClickTrayIcon(tray, true)) return false;
  HWND menu = WaitPopupMenu(pid, 5000);
  if (!menu) return false;
  e2e::Settle(150);
  if (beforeChoosing) beforeChoosing();
  if (item == TrayItem::Exit) {
    e2e::KeyPress(VK_UP);  // from no selection the last item
  } else {
    for (int i = 0; i < static_cast<int>(item); ++i) e2e::KeyPress(VK_DOWN);
  }
  e2e::KeyPress(VK_RETURN);
  return e2e::WaitFor([&] { return !IsWindowVisible(menu); }, 5000);
}

// ---- the lock screen ------------------------------------------------------------------

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

GridLayout Layout(int gridSize) {
  GridLayout layout;
  ComputeGridLayout(layout, gridSize, ScreenWidth(), ScreenHeight());
  ComputeAlarmPicturePlace(layout, ScreenWidth(), ScreenHeight());
  return layout;
}

PatternPath LockPath(const GridLayout& layout, const std::vector<int>& dots) {
  PatternPath path;
  for (int d : dots) {
    const DotLayout& dot = layout.LockDots[d];
    path.centres.push_back(POINT{dot.CenterX, dot.CenterY});
    path.dots.push_back(Region{dot.Left, dot.Top, dot.Size, dot.Size});
  }
  return path;
}

POINT LockMidpoint(const GridLayout& layout, int a, int b) {
  return POINT{(layout.LockDots[a].CenterX + layout.LockDots[b].CenterX) / 2,
               (layout.LockDots[a].CenterY + layout.LockDots[b].CenterY) / 2};
}

PatternPath DialogPath(HWND picture, const GridLayout& layout, const std::vector<int>& dots) {
  PatternPath path;
  for (int d : dots) {
    const DotLayout& dot = layout.DialogDots[d];
    POINT centre{dot.CenterX, dot.CenterY}, corner{dot.Left, dot.Top};
    ClientToScreen(picture, &centre);
    ClientToScreen(picture, &corner);
    path.centres.push_back(centre);
    path.dots.push_back(Region{corner.x, corner.y, dot.Size, dot.Size});
  }
  return path;
}

void PressAndDrag(const PatternPath& path, bool watchDots, const std::function<void(std::size_t)>& onDot) {
  if (path.centres.empty()) return;
  // Mouse moves that queue up while the window redraws are merged into one,
  // and a dot crossed within a merged move is not taken: move at a hand's
  // pace and stay on each dot until it shows as taken.
  auto reach = [&](std::size_t i, const std::vector<uint32_t>& before) {
    if (watchDots) {
      e2e::WaitFor([&] { return MeanDifference(Capture(path.dots[i]), before) > 12.0; }, 1500, 10);
    } else {
      Sleep(60);
    }
    if (onDot) onDot(i);
  };
  const POINT first = path.centres[0];
  auto before = Capture(path.dots[0]);
  e2e::MouseMoveTo(first.x, first.y);
  Sleep(30);
  e2e::MouseDown(first.x, first.y);
  reach(0, before);
  for (std::size_t i = 1; i < path.centres.size(); ++i) {
    const POINT a = path.centres[i - 1], b = path.centres[i];
    before = Capture(path.dots[i]);
    const int dx = b.x - a.x, dy = b.y - a.y;
    const int steps = std::max(std::abs(dx), std::abs(dy)) / 4 + 1;
    for (int s = 1; s <= steps; ++s) {
      e2e::MouseMoveTo(a.x + dx * s / steps, a.y + dy * s / steps);
      Sleep(8);
    }
    reach(i, before);
  }
}

void Release(const PatternPath& path) {
  if (!path.centres.empty()) e2e::MouseUp(path.centres.back().x, path.centres.back().y);
}

void DrawPattern(const PatternPath& path, bool watchDots) {
  PressAndDrag(path, watchDots);
  Sleep(30);
  Release(path);
}

bool IsPatternBlue(COLORREF c) { return GetRValue(c) < 50 && GetGValue(c) > 30 && GetGValue(c) < 110 && GetBValue(c) > 200; }
bool IsPatternRed(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 50 && GetBValue(c) < 50; }

std::string Describe(COLORREF c) {
  char text[32];
  std::snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

std::vector<uint32_t> Capture(const Region& r) {
  std::vector<uint32_t> pixels(static_cast<std::size_t>(r.w) * r.h);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = r.w;
  info.bmiHeader.biHeight = -r.h;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib && bits) {
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, r.w, r.h, screen, r.x, r.y, SRCCOPY | CAPTUREBLT);
    GdiFlush();
    const auto* src = static_cast<const uint32_t*>(bits);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = src[i] & 0x00FFFFFFu;
    SelectObject(mem, old);
  }
  if (dib) DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return pixels;
}

double MeanDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size() || a.empty()) return 255.0;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      sum += std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
    }
  }
  return sum / (3.0 * static_cast<double>(a.size()));
}

namespace {
// The background picture of Padlume.exe stretched to the screen, made once.
const std::vector<uint32_t>& CoverPicture() {
  static const std::vector<uint32_t> picture = [] {
    std::vector<uint32_t> out;
    EnsureGdiPlus();
    const std::wstring exe = e2e::BinDir() + kProgram;
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return out;
    HRSRC res = FindResourceW(module, L"BACKGROUND", L"CUSTOM");
    HGLOBAL loaded = res ? LoadResource(module, res) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = res ? SizeofResource(module, res) : 0;
    if (data && size) {
      HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
      std::memcpy(GlobalLock(copy), data, size);
      GlobalUnlock(copy);
      IStream* stream = nullptr;
      if (CreateStreamOnHGlobal(copy, TRUE, &stream) == S_OK) {
        {
          Gdiplus::Bitmap source(stream);
          const int w = ScreenWidth(), h = ScreenHeight();
          Gdiplus::Bitmap target(w, h, PixelFormat32bppARGB);
          {
            Gdiplus::Graphics g(&target);
            g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
            g.Clear(Gdiplus::Color(255, 0, 0, 0));
            g.DrawImage(&source, 0, 0, w, h);
          }
          Gdiplus::BitmapData locked{};
          Gdiplus::Rect all(0, 0, w, h);
          if (target.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &locked) == Gdiplus::Ok) {
            out.resize(static_cast<std::size_t>(w) * h);
            for (int y = 0; y < h; ++y) {
              const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.Scan0) +
                                                                  static_cast<std::ptrdiff_t>(y) * locked.Stride);
              for (int x = 0; x < w; ++x) out[static_cast<std::size_t>(y) * w + x] = row[x] & 0x00FFFFFFu;
            }
            target.UnlockBits(&locked);
          }
        }
        stream->Release();
      } else {
        GlobalFree(copy);
      }
    }
    FreeLibrary(module);
    return out;
  }();
  return picture;
}
}  // namespace

std::vector<uint32_t> ExpectedCover(const Region& r) {
  const auto& picture = CoverPicture();
  if (picture.empty()) return {};
  const int w = ScreenWidth();
  std::vector<uint32_t> out;
  out.reserve(static_cast<std::size_t>(r.w) * r.h);
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) out.push_back(picture[static_cast<std::size_t>(y) * w + x]);
  }
  return out;
}

Region PanelRegion(const GridLayout& layout) {
  const DotLayout& panel = layout.LockDots[0];
  return Region{panel.Left, panel.Top, layout.PanelSize, layout.PanelSize};
}

AlarmPicture AlarmPictureShown(const GridLayout& layout) {
  // The lamp's dome lies around (117, 110) of the 235 x 256 picture.
  const DotLayout& corner = layout.LockDots[kAlarmPictureEntry];
  const auto pixels = Capture(Region{corner.Left + 107, corner.Top + 95, 21, 21});
  double r = 0, g = 0, b = 0;
  for (uint32_t p : pixels) {
    r += (p >> 16) & 0xFF;
    g += (p >> 8) & 0xFF;
    b += p & 0xFF;
  }
  const double n = static_cast<double>(pixels.size());
  r /= n;
  g /= n;
  b /= n;
  if (r > 150 && r > b + 60 && r > g + 60) return AlarmPicture::Red;
  if (b > 150 && b > r + 60) return AlarmPicture::Blue;
  return AlarmPicture::None;
}

Region CountdownRegion() {
  const int w = ScreenWidth(), h = ScreenHeight();
  return Region{w / 2 - 220, h / 2 + 148, 440, 30};
}

BandWatch WatchBand(const std::function<bool(COLORREF)>& changed, int timeoutMs) {
  // The fourth band: the blinds fill (or clear) it from its left edge to the right.
  const int band = (ScreenWidth() + 9) / 10;
  const int left = 3 * band + 3, right = 3 * band + band - 10, y = ScreenHeight() / 2 + 20;
  BandWatch watch;
  const DWORD start = GetTickCount();
  HDC screen = GetDC(nullptr);
  while (static_cast<int>(GetTickCount() - start) < timeoutMs && !(watch.leftChanged && watch.rightChanged)) {
    const bool l = changed(GetPixel(screen, left, y));
    const bool r = changed(GetPixel(screen, right, y));
    const int now = static_cast<int>(GetTickCount() - start);
    if (l && !watch.leftChanged) {
      watch.leftChanged = true;
      watch.leftMs = now;
    }
    if (r && !watch.rightChanged) {
      watch.rightChanged = true;
      watch.rightMs = now;
    }
    if (l && !r) watch.sawHalf = true;
    Sleep(2);
  }
  ReleaseDC(nullptr, screen);
  return watch;
}

// ---- dialogs ----------------------------------------------------------------------------

namespace {
struct ChildContext {
  const wchar_t* className;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM lp) {
  auto* c = reinterpret_cast<ChildContext*>(lp);
  if (!c->className || _wcsicmp(e2e::ClassName(hwnd).c_str(), c->className) == 0) c->found.push_back(hwnd);
  return TRUE;
}

// A buffer in another process, for messages that carry a pointer.
class RemoteBuffer {
 public:
  RemoteBuffer(HWND owner, std::size_t size) : size_(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(owner, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteBuffer() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  void* address() const { return address_; }
  bool Read(void* into) const {
    SIZE_T got = 0;
    return address_ && ReadProcessMemory(process_, address_, into, size_, &got) && got == size_;
  }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
  std::size_t size_;
};
}  // namespace

std::vector<HWND> Children(HWND parent, const wchar_t* className) {
  ChildContext c{className, {}};
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&c));
  return c.found;
}

HWND FindChild(HWND parent, const wchar_t* className, const std::wstring& text) {
  for (HWND h : Children(parent, className)) {
    if (e2e::WindowText(h) == text) return h;
  }
  return nullptr;
}

HWND FindPicture(HWND parent, int w, int h) {
  for (HWND c : Children(parent, nullptr)) {
    RECT r{};
    GetClientRect(c, &r);
    if (IsWindowVisible(c) && r.right == w && r.bottom == h) return c;
  }
  return nullptr;
}

HWND ComboBesideLabel(HWND dialog, const std::wstring& label) {
  HWND text = FindChild(dialog, L"Static", label);
  if (!text) return nullptr;
  RECT lr{};
  GetWindowRect(text, &lr);
  const int labelMiddle = (lr.top + lr.bottom) / 2;
  HWND best = nullptr;
  int bestDistance = 1 << 30;
  for (HWND combo : Children(dialog, L"ComboBox")) {
    if (GetParent(combo) != GetParent(text)) continue;
    RECT cr{};
    GetWindowRect(combo, &cr);
    const int distance = std::abs((cr.top + cr.bottom) / 2 - labelMiddle);
    if (cr.left >= lr.left && distance < bestDistance) {
      best = combo;
      bestDistance = distance;
    }
  }
  return bestDistance <= 16 ? best : nullptr;
}

POINT CentreOf(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void ClickWindow(HWND hwnd) {
  const POINT p = CentreOf(hwnd);
  e2e::Click(p.x, p.y);
}

bool ClickTab(HWND tab, int index) {
  RemoteBuffer buffer(tab, sizeof(RECT));
  if (!buffer.address()) return false;
  if (!SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.address()))) {
    return false;
  }
  RECT r{};
  if (!buffer.Read(&r)) return false;
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(tab, &p);
  e2e::Click(p.x, p.y);
  return e2e::WaitFor([&] { return SendMessageW(tab, TCM_GETCURSEL, 0, 0) == index; }, 3000);
}

bool ChooseComboItem(HWND combo, int index) {
  ClickWindow(combo);
  if (!e2e::WaitFor([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 3000)) return false;
  const int current = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  const int from = current < 0 ? -1 : current;
  for (int i = from; i < index; ++i) e2e::KeyPress(VK_DOWN);
  for (int i = from; i > index; --i) e2e::KeyPress(VK_UP);
  e2e::KeyPress(VK_RETURN);
  return e2e::WaitFor(
      [&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == 0 && SendMessageW(combo, CB_GETCURSEL, 0, 0) == index; },
      3000);
}

std::wstring ControlText(HWND control) {
  // GetWindowText does not ask a control of another process for its text; WM_GETTEXT does.
  wchar_t text[1024] = {};
  DWORD_PTR result = 0;
  SendMessageTimeoutW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 3000, &result);
  return text;
}

HWND FileNameEdit(HWND fileDialog) {
  // The file name box is cmb13 (1148, a combo box with an edit inside) or edt1 (1152).
  for (int id : {1148, 1152}) {
    HWND item = GetDlgItem(fileDialog, id);
    if (!item) {
      for (HWND c : Children(fileDialog, nullptr)) {
        if (GetDlgCtrlID(c) == id) {
          item = c;
          break;
        }
      }
    }
    if (!item) continue;
    if (_wcsicmp(e2e::ClassName(item).c_str(), L"Edit") == 0) return item;
    const auto edits = Children(item, L"Edit");
    if (!edits.empty()) return edits.front();
  }
  return nullptr;
}

e2e::MessageBoxInfo WaitMessage(DWORD pid, const std::wstring& caption, const std::wstring& text, int timeoutMs) {
  e2e::MessageBoxInfo found;
  e2e::WaitFor(
      [&] {
        const e2e::MessageBoxInfo box = e2e::FindMessageBox(pid);
        if (box && box.caption == caption && box.text == text) found = box;
        return static_cast<bool>(found);
      },
      timeoutMs, 50);
  return found;
}

// ---- files --------------------------------------------------------------------------------

std::wstring TempFile(const std::wstring& name) {
  wchar_t path[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, path);
  std::wstring p(path);
  if (!p.empty() && p.back() != L'\\') p += L'\\';
  return p + name;
}

std::optional<std::vector<uint32_t>> ReadBitmapFile(const std::wstring& path, int& width, int& height) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  char magic[2] = {};
  DWORD got = 0;
  ReadFile(file, magic, 2, &got, nullptr);
  CloseHandle(file);
  if (got != 2 || magic[0] != 'B' || magic[1] != 'M') return std::nullopt;
  EnsureGdiPlus();
  Gdiplus::Bitmap bitmap(path.c_str());
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return std::nullopt;
  width = static_cast<int>(bitmap.GetWidth());
  height = static_cast<int>(bitmap.GetHeight());
  std::vector<uint32_t> out(static_cast<std::size_t>(width) * height);
  Gdiplus::BitmapData locked{};
  Gdiplus::Rect all(0, 0, width, height);
  if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &locked) != Gdiplus::Ok) {
    return std::nullopt;
  }
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.Scan0) +
                                                        static_cast<std::ptrdiff_t>(y) * locked.Stride);
    for (int x = 0; x < width; ++x) out[static_cast<std::size_t>(y) * width + x] = row[x] & 0x00FFFFFFu;
  }
  bitmap.UnlockBits(&locked);
  return out;
}

}  // namespace journey
