/*
 * Supports the end-to-end journeys with a desktop thread, a shared fixture and lock-screen
 * readers. Desktop runs a thread that finds or creates windows of the shell's classes plus a
 * full-screen green work window, and keeps them alive with a message loop. JourneyTest prepares
 * the machine, raises that desktop, starts the program and locks it with Win+A. The lock-screen
 * helpers judge what is shown from screen pixels: colour ranges, the program's own background
 * resource stretched to the screen, an averaged patch of the alarm lamp, and the timing of a sweep
 * across one band.
 */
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

namespace e2e {

// ---- the machine -------------------------------------------------------------

// ---- the desktop --------------------------------------------------------------

namespace {
// The work window starts this many pixels down and is screen height minus this tall, so it still
// reaches the bottom edge.
constexpr int kWorkTop = 60;  // the work window leaves the tray window above it free
}  // namespace

// Accepts the pure green RGB(0, 255, 0) of the work window's brush with some slack: RGB(20, 230,
// 10) counts, RGB(60, 255, 0) does not.
bool IsDesktopGreen(COLORREF c) { return GetRValue(c) < 40 && GetGValue(c) > 215 && GetBValue(c) < 40; }

namespace {
// Windows of these classes need only default handling, because they are found by class name and
// then only shown, hidden or clicked.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A second registration of the same name fails and leaves the first class in use, so a later
// Desktop in the same process reuses it.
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

// ready_ is manual-reset and starts unset. Run sets it after creating its windows, so icons_,
// button_ and work_ are written before ShowShell reads them. After 10 s the constructor goes on
// regardless.
Desktop::Desktop() {
  ready_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  thread_ = std::thread([this] { Run(); });
  WaitForSingleObject(ready_.get(), 10000);
  // A session starts with the shell on view (Wine keeps its taskbar window hidden).
  ShowShell();
}

// WM_QUIT makes GetMessageW return 0, ending Run's loop, and Run's UniqueWindow locals then
// destroy the windows on the thread that made them. If Run never recorded its thread id, only the
// join happens.
Desktop::~Desktop() {
  if (threadId_) PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
  if (thread_.joinable()) thread_.join();
}

// Windows belong to the thread that creates them, so they are created, pumped and destroyed all on
// this thread.
void Desktop::Run() {
  threadId_ = GetCurrentThreadId();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // Stand-ins for the shell's windows, out of sight; the lock finds them by class.
  RegisterPlainClass(L"Progman", nullptr);
  RegisterPlainClass(L"ShellDll_DefView", nullptr);
  RegisterPlainClass(L"JourneyWork", CreateSolidBrush(RGB(0, 255, 0)));
  // The windows this thread makes are destroyed by it, in reverse order, when its loop ends.
  UniqueWindow ownProgman, ownButton, ownWork;
  // A Progman window is made only when none exists, and it is placed off screen at (-300, -300).
  if (!FindWindowW(L"Progman", nullptr)) {
    ownProgman.reset(CreateWindowExW(WS_EX_TOOLWINDOW, L"Progman", L"Program Manager", WS_POPUP | WS_VISIBLE, -300,
                                     -300, 20, 20, nullptr, nullptr, instance, nullptr));
  }
  // This is either the existing Progman or the one just made. With no Progman at all, icons_ stays
  // null and counts as not visible in ShellShown and ShellHidden.
  HWND desktop = FindWindowW(L"Progman", nullptr);
  icons_ = desktop ? FindWindowExW(desktop, nullptr, L"ShellDll_DefView", nullptr) : nullptr;
  if (desktop && !icons_) {
    icons_ = CreateWindowExW(0, L"ShellDll_DefView", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, desktop, nullptr,
                             instance, nullptr);
  }
  // Any top-level window of class "Button" is taken as the start button. Only when none exists
  // does this thread make its own, off screen at (-300, -260).
  button_ = FindWindowW(L"Button", nullptr);
  if (!button_) {
    ownButton.reset(CreateWindowExW(WS_EX_TOOLWINDOW, L"Button", L"Start", WS_POPUP | WS_VISIBLE, -300, -260, 20, 20,
                                    nullptr, nullptr, instance, nullptr));
    button_ = ownButton.get();
  }
  // On a 1024 x 768 screen the work window is 1024 x 708 at (0, 60).
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  ownWork.reset(CreateWindowExW(0, L"JourneyWork", L"Journey work", WS_POPUP | WS_VISIBLE, 0, kWorkTop, w, h - kWorkTop,
                                nullptr, nullptr, instance, nullptr));
  work_ = ownWork.get();
  // UpdateWindow paints the green before the ready event is set, so screen reads made after the
  // constructor see it.
  SetForegroundWindow(work_);
  UpdateWindow(work_);
  SetEvent(ready_.get());

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Taskbar() searches by class on every call, so a tray window that appears or vanishes later is
// still judged correctly.
bool Desktop::ShellShown() const {
  return IsWindowVisible(icons_) && IsWindowVisible(Taskbar()) && IsWindowVisible(button_);
}

bool Desktop::ShellHidden() const {
  return !IsWindowVisible(icons_) && !IsWindowVisible(Taskbar()) && !IsWindowVisible(button_);
}

// A null handle is reported as "missing", which keeps failure messages apart from windows that
// exist but are hidden.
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

// The point is 40 pixels in from the bottom-right corner, inside the work window because it
// reaches the screen's bottom. The wait for the foreground change is capped at 2 s, and its result
// is ignored.
void Desktop::Activate() {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  Click(w - 40, h - 40);
  WaitFor([&] { return GetForegroundWindow() == work_; }, 2000);
}

// ---- the journey ------------------------------------------------------------------

void PressLockHotkey(Desktop& desktop) {
  // KeyChord presses Win, then A, and releases them in reverse order.
  desktop.Activate();
  KeyChord({VK_LWIN, 'A'});
}

// A failed ASSERT in SetUp skips the test body, and in that case no desktop is created.
void JourneyTest::SetUp() {
  ASSERT_TRUE(PrepareMachine(Record()));
  desktop_ = std::make_unique<Desktop>();
}

// The program is ended before the machine is restored. desktop_ is destroyed later with the
// fixture, after TearDown.
void JourneyTest::TearDown() {
  padlume_.Kill();
  CleanUpMachine();
}

::testing::AssertionResult JourneyTest::StartReady(const std::wstring& args) {
  // Await::Nothing returns right after the start, so readiness is checked here, and LockSummary
  // explains a timeout.
  padlume_ = StartPadlume(args, Await::Nothing);
  if (!padlume_.Started()) return ::testing::AssertionFailure() << "Padlume did not start";
  if (!WaitReady(pid(), 20000)) return ::testing::AssertionFailure() << "Padlume is not ready: " << LockSummary(pid());
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::LockWithHotkey() {
  PressLockHotkey(desktop());
  if (!WaitLocked(pid(), 10000)) return ::testing::AssertionFailure() << "Win+A did not lock: " << LockSummary(pid());
  Settle(300);
  return ::testing::AssertionSuccess();
}

// ---- the lock screen ------------------------------------------------------------------

bool IsPatternBlue(COLORREF c) {
  // Accepts the pattern blue 0x003FFF, which is R 0, G 63 and B 255, with margins: G from 31 to
  // 109. Red needs R above 200 with G and B under 50.
  return GetRValue(c) < 50 && GetGValue(c) > 30 && GetGValue(c) < 110 && GetBValue(c) > 200;
}
bool IsPatternRed(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 50 && GetBValue(c) < 50; }

std::string Describe(COLORREF c) {
  char text[32];
  // RGB(255, 56, 40) gives "#FF3828".
  std::snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

namespace {
// The background picture of Padlume.exe stretched to the screen, made once.
const std::vector<uint32_t>& CoverPicture() {
  // This function-local static is built once, on the first call. An empty result is cached too, so
  // a failed load is never retried.
  static const std::vector<uint32_t> picture = [] {
    std::vector<uint32_t> out;
    EnsureGdiPlus();
    const std::wstring exe = BinDir() + kPadlumeExe;
    // LOAD_LIBRARY_AS_DATAFILE maps the executable only for reading its resources, without running
    // any of its code.
    UniqueModule module(LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module) return out;
    HRSRC res = FindResourceW(module.get(), L"BACKGROUND", L"CUSTOM");
    HGLOBAL loaded = res ? LoadResource(module.get(), res) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = res ? SizeofResource(module.get(), res) : 0;
    if (data && size) {
      // CreateStreamOnHGlobal needs an HGLOBAL, so the resource bytes are copied into movable
      // memory. With TRUE the stream frees that memory on Release; when creating the stream fails,
      // it is freed here instead.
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
            // Starts from opaque black, then stretches the picture over the whole screen with
            // bicubic interpolation, which matches how the cover is described as showing it.
            g.Clear(Gdiplus::Color(255, 0, 0, 0));
            g.DrawImage(&source, 0, 0, w, h);
          }
          Gdiplus::BitmapData locked{};
          Gdiplus::Rect all(0, 0, w, h);
          // Stride may differ from w * 4, so each row is addressed through it. The alpha byte is
          // masked off, which gives 0x00RRGGBB like Capture.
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
    return out;
  }();
  return picture;
}
}  // namespace

// Copies the region row by row from the full-screen picture, with no bounds check, so r must lie
// on the screen. For example, Region{10, 20, 2, 1} takes picture[20*w+10] and picture[20*w+11].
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

// The first lock dot's corner is the panel's top-left, and the region is a square with PanelSize
// sides.
Region PanelRegion(const GridLayout& layout) {
  const DotLayout& panel = layout.LockDots[0];
  return Region{panel.Left, panel.Top, layout.PanelSize, layout.PanelSize};
}

AlarmPicture AlarmPictureShown(const GridLayout& layout) {
  // The lamp's dome lies around (117, 110) of the 235 x 256 picture.
  const DotLayout& corner = layout.LockDots[kAlarmPictureEntry];
  // s maps 96-DPI lengths through ScaleForDpi, so the 21 x 21 sample at offset (107, 95) covers
  // the same part of the picture at any DPI.
  const auto s = [&](int length96) { return ScaleForDpi(length96, layout.Dpi); };
  const auto pixels = Capture(Region{corner.Left + s(107), corner.Top + s(95), s(21), s(21)});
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
  // Works on the mean of each channel. Red needs R over 150 and at least 60 above both G and B.
  // Blue needs B over 150 and 60 above R only. For example, (200, 100, 90) is Red, (30, 80, 220)
  // is Blue, and (180, 140, 60) is None because 180 is not above 140 + 60.
  if (r > 150 && r > b + 60 && r > g + 60) return AlarmPicture::Red;
  if (b > 150 && b > r + 60) return AlarmPicture::Blue;
  return AlarmPicture::None;
}

// The box is 440 x 30, centred horizontally and 148 pixels below the middle; on 1024 x 768 it is
// {292, 532, 440, 30}.
Region CountdownRegion() {
  const int w = ScreenWidth(), h = ScreenHeight();
  return Region{w / 2 - 220, h / 2 + 148, 440, 30};
}

bool DesktopCovered(std::string* where) {
  // One read of the screen: a pixel at a time costs a round trip to the X server each.
  const int w = ScreenWidth(), h = ScreenHeight();
  // A failed capture returns empty and counts as not covered.
  const std::vector<uint32_t> screen = Capture(Region{0, 0, w, h});
  if (screen.empty()) return false;
  // Samples a 16 x 16 grid, starting at 1/32 of the size and stepping by 1/16. For w = 1024 that
  // gives x = 32, 96, …, 992. The first green point ends the search.
  for (int y = h / 32; y < h; y += h / 16) {
    for (int x = w / 32; x < w; x += w / 16) {
      const uint32_t p = screen[static_cast<std::size_t>(y) * w + x];
      // Capture yields 0x00RRGGBB, while COLORREF is 0x00BBGGRR, so the channels are repacked with
      // RGB before the test.
      if (!IsDesktopGreen(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF))) continue;
      if (where) *where = std::to_string(x) + "," + std::to_string(y);
      return false;
    }
  }
  return true;
}

BandWatch WatchBand(const std::function<bool(COLORREF)>& changed, int timeoutMs) {
  // The fourth band: the blinds fill (or clear) it from its left edge to the right.
  const int band = (ScreenWidth() + 9) / 10;
  const int left = 3 * band + 3, right = 3 * band + band - 10, y = ScreenHeight() / 2 + 20;
  BandWatch watch;
  const DWORD start = GetTickCount();
  // One screen DC serves the whole watch. Sampling runs about every 2 ms until both pixels have
  // changed or the time runs out, and each pixel's first change time is kept.
  WindowDc screen(nullptr);
  while (static_cast<int>(GetTickCount() - start) < timeoutMs && !(watch.leftChanged && watch.rightChanged)) {
    const bool l = changed(GetPixel(screen.get(), left, y));
    const bool r = changed(GetPixel(screen.get(), right, y));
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
  return watch;
}

}  // namespace e2e
