// Display changes end to end, on a nested Xephyr whose size changes with
// xrandr (scripts/with-resizable-screen.sh): the lock refits itself to a
// smaller, a larger and a portrait screen, no pixel of the desktop shows, a
// click where the desktop was reaches no other program, and the right
// pattern drawn on the new layout unlocks. A change between locks: the next
// lock fits the new size.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lockscreen/rules/GridModel.h"
#include "tests/e2e/driver/Journey.h"
#include "tests/e2e/driver/LockSession.h"

namespace {

const std::vector<int32_t> kRight = {7, 4, 1, 5, 9, 6, 3};
constexpr COLORREF kDesktopColour = RGB(255, 0, 255);

// Asks the X server for another screen size (a Unix program started through
// Wine) and waits until Wine reports it.
bool ChangeScreenSize(int w, int h) {
  std::wstring cmd = L"Z:\\bin\\sh -c \"xrandr -s " + std::to_wstring(w) + L"x" + std::to_wstring(h) + L"\"";
  if (!e2e::StartUnixProgram(L"Z:\\bin\\sh", cmd)) return false;
  return e2e::WaitFor([&] { return GetSystemMetrics(SM_CXSCREEN) == w && GetSystemMetrics(SM_CYSCREEN) == h; }, 10000,
                      5);
}

// The "desktop": a plain magenta window of the test over the whole screen,
// below the lock, counting the clicks it gets.
class DesktopStandIn {
 public:
  DesktopStandIn() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = CreateSolidBrush(kDesktopColour);
    wc.lpszClassName = L"PadlumeTestDesktop";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"PadlumeTestDesktop", L"desktop", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                            nullptr, nullptr, wc.hInstance, nullptr);
    Fit();
  }
  ~DesktopStandIn() {
    if (hwnd_) DestroyWindow(hwnd_);
  }
  void Fit() {
    SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                 SWP_NOACTIVATE);
    e2e::Settle(50);
  }
  static int Clicks() { return clicks_; }

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_LBUTTONDOWN) ++clicks_;
    return DefWindowProcW(h, msg, wp, lp);
  }
  HWND hwnd_ = nullptr;
  static int clicks_;
};
int DesktopStandIn::clicks_ = 0;

// Pixels of the desktop's colour in a screenshot of the X display; -1 when unreadable.
int DesktopPixels(const std::wstring& name) {
  if (!e2e::SaveScreenAsSeen(name)) return -1;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return -1;
  int count = -1;
  {
    Gdiplus::Bitmap shot((e2e::ScreenshotDir() + name).c_str());
    if (shot.GetLastStatus() == Gdiplus::Ok) {
      count = 0;
      const UINT w = shot.GetWidth(), h = shot.GetHeight();
      Gdiplus::Rect all(0, 0, static_cast<INT>(w), static_cast<INT>(h));
      Gdiplus::BitmapData data{};
      if (shot.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
        for (UINT y = 0; y < h; ++y) {
          const auto* row =
              reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) + y * data.Stride);
          for (UINT x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r > 200 && g < 60 && b > 200) ++count;
          }
        }
        shot.UnlockBits(&data);
      } else {
        count = -1;
      }
    }
  }
  Gdiplus::GdiplusShutdown(token);
  return count;
}

bool Fits(HWND window, int w, int h) {
  RECT r{};
  return window && GetWindowRect(window, &r) && r.left == 0 && r.top == 0 && r.right == w && r.bottom == h;
}

void DrawPattern(DWORD pid, int w, int h, const std::vector<int32_t>& dots) {
  GridLayout layout;
  ComputeGridLayout(layout, 0, w, h);
  std::vector<POINT> points;
  for (int32_t d : dots) {
    const DotLayout& dot = layout.LockDots[static_cast<std::size_t>(d)];
    points.push_back(POINT{dot.CenterX, dot.CenterY});
  }
  e2e::Drag(points, 8, 6);
  e2e::WaitPatternJudged(e2e::PatternWindow(pid));
}

TEST(DisplayChange, TheLockFitsEveryNewScreenAndTheRightPatternStillUnlocks) {
  ASSERT_TRUE(ChangeScreenSize(1024, 768)) << "xrandr cannot change the screen (needs with-resizable-screen.sh)";
  DesktopStandIn desktop;
  auto padlume = e2e::Padlume::Start({});
  ASSERT_TRUE(padlume.WaitLocked()) << "no lock screen";
  const DWORD pid = padlume.Pid();

  const struct {
    int w, h;
    const wchar_t* name;
  } sizes[] = {{800, 600, L"smaller"}, {1280, 1024, L"larger"}, {480, 640, L"portrait"}, {1024, 768, L"back"}};
  int lastW = 1024, lastH = 768;
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::string(s.name, s.name + wcslen(s.name)));
    const DWORD changedAt = GetTickCount();
    ASSERT_TRUE(ChangeScreenSize(s.w, s.h));
    const DWORD seenAt = GetTickCount();
    std::wstring why;
    const bool fitted = e2e::WaitFor(
        [&] {
          return Fits(e2e::CoverWindow(pid), s.w, s.h) && Fits(e2e::PatternWindow(pid), s.w, s.h) &&
                 padlume.LockHolds(&why);
        },
        5000, 5);
    std::printf("%ls %dx%d: seen by Wine after %lu ms, lock fitted %lu ms later\n", s.name, s.w, s.h,
                static_cast<unsigned long>(seenAt - changedAt), static_cast<unsigned long>(GetTickCount() - seenAt));
    EXPECT_TRUE(fitted) << "the lock does not fit " << s.w << "x" << s.h << ": " << std::string(why.begin(), why.end());
    desktop.Fit();
    padlume.WaitIdle();
    EXPECT_EQ(DesktopPixels(std::wstring(L"display_change_") + s.name + L".png"), 0) << "desktop pixels show";
    // Where the desktop lay (the far corner of a larger screen, or any corner): the click reaches nothing else.
    const int clicksBefore = DesktopStandIn::Clicks();
    e2e::Click(s.w - 3, s.h - 3);
    e2e::Click(s.w > lastW ? lastW + (s.w - lastW) / 2 : s.w / 2, s.h - 3);
    e2e::Settle(200);
    EXPECT_EQ(DesktopStandIn::Clicks(), clicksBefore) << "a click reached the desktop";
    EXPECT_TRUE(padlume.WaitLockHolds(2000, &why)) << std::string(why.begin(), why.end());
    lastW = s.w;
    lastH = s.h;
  }
  (void)lastH;

  // The panel is laid out for the screen as it is now: the right pattern, drawn there, unlocks.
  DrawPattern(pid, 1024, 768, kRight);
  EXPECT_TRUE(e2e::WaitFor([&] { return !e2e::IsLocked(pid); }, 15000)) << "the right pattern did not unlock";
  EXPECT_TRUE(e2e::WaitFor([] { return e2e::PolicyValue(L"DisableTaskmgr") == 0; }, 10000));
  // The unlock has ended when the program answers again: until then its display-change watch still runs (it
  // stops last), and a change now would bring its black cover over the tray icon the test clicks next.
  EXPECT_TRUE(e2e::WaitFor([&] { return e2e::IsUnlocked(pid); }, 10000)) << "the cover stayed";
  EXPECT_TRUE(e2e::WaitResponsive(e2e::TrayForm(pid), 10000)) << "the unlock did not end";

  // A change between locks: the next lock fits the new size.
  ASSERT_TRUE(ChangeScreenSize(800, 600));
  desktop.Fit();
  ASSERT_TRUE(e2e::ChooseTrayItem(pid, e2e::TrayItem::Lock)) << "the tray menu did not open";
  ASSERT_TRUE(e2e::WaitLocked(pid, 15000)) << "no lock from the tray";
  EXPECT_TRUE(Fits(e2e::CoverWindow(pid), 800, 600));
  EXPECT_TRUE(Fits(e2e::PatternWindow(pid), 800, 600));
  std::wstring why;
  EXPECT_TRUE(padlume.WaitLockHolds(3000, &why)) << std::string(why.begin(), why.end());
  padlume.WaitIdle();
  EXPECT_EQ(DesktopPixels(L"display_change_between_locks.png"), 0) << "desktop pixels show";
  DrawPattern(pid, 800, 600, kRight);
  EXPECT_TRUE(e2e::WaitFor([&] { return !e2e::IsLocked(pid); }, 15000)) << "the right pattern did not unlock";
}

}  // namespace
