// Two monitors side by side (run by scripts/with-two-monitors.sh): while
// locked every monitor is covered; the pattern window stays on the primary
// screen and each other monitor shows the background picture on a cover of
// its own.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/ImageCache.h"
#include "session/SecondaryCovers.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/LockSession.h"

namespace {

// This program also plays the intruding window when started with --intruder.
const bool kIntruderSide = (e2e::RunIntruderIfAsked(), true);

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

BOOL CALLBACK CollectMonitor(HMONITOR m, HDC, LPRECT, LPARAM lp) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(m, &info);
  reinterpret_cast<std::vector<MONITORINFO>*>(lp)->push_back(info);
  return TRUE;
}

std::vector<MONITORINFO> Monitors() {
  std::vector<MONITORINFO> list;
  EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&list));
  return list;
}

RECT SecondaryMonitor() {
  for (const auto& m : Monitors())
    if (!(m.dwFlags & MONITORINFOF_PRIMARY)) return m.rcMonitor;
  return RECT{};
}

class GdiPlus {
 public:
  GdiPlus() {
    Gdiplus::GdiplusStartupInput in;
    Gdiplus::GdiplusStartup(&token_, &in, nullptr);
  }
  ~GdiPlus() { Gdiplus::GdiplusShutdown(token_); }

 private:
  ULONG_PTR token_ = 0;
};

}  // namespace

TEST(TwoMonitors, TheEnvironmentHasTwo) {
  const auto monitors = Monitors();
  ASSERT_EQ(monitors.size(), 2u);
  const RECT r = SecondaryMonitor();
  EXPECT_GT(r.right - r.left, 0);
}

TEST(TwoMonitors, SecondaryCoverShowsThePictureOverTheWholeMonitorAndGoesAway) {
  GdiPlus gdiplus;
  const RECT m = SecondaryMonitor();
  // A plain green picture in the background slot.
  auto picture = std::make_unique<Gdiplus::Bitmap>(64, 48, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(picture.get());
    g.Clear(Gdiplus::Color(255, 0, 200, 0));
  }
  ImageCache.Images[kSlotBackground] = std::move(picture);

  SecondaryCovers others(nullptr);
  others.Show();
  const auto covers = others.Windows();
  ASSERT_EQ(covers.size(), 1u);
  RECT r{};
  GetWindowRect(covers[0], &r);
  EXPECT_TRUE(EqualRect(&r, &m));
  EXPECT_TRUE(GetWindowLongW(covers[0], GWL_EXSTYLE) & WS_EX_TOPMOST);
  const int cx = (m.left + m.right) / 2, cy = (m.top + m.bottom) / 2;
  EXPECT_TRUE(e2e::WaitFor([&] { return e2e::ScreenPixel(cx, cy) == RGB(0, 200, 0); }, 3000));
  EXPECT_EQ(e2e::ScreenPixel(m.left + 2, m.bottom - 3), RGB(0, 200, 0));
  e2e::SaveScreenshot(L"two_monitors_cover_in_process.png");

  // Close requests are refused.
  SendMessageW(covers[0], WM_CLOSE, 0, 0);
  SendMessageW(covers[0], WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindowVisible(covers[0]));

  others.Hide();
  EXPECT_TRUE(others.Windows().empty());
  EXPECT_FALSE(IsWindow(covers[0]));
  ImageCache.Images[kSlotBackground].reset();
}

TEST(TwoMonitors, TheLockCoversEveryMonitorAndHoldsThereToo) {
  const RECT second = SecondaryMonitor();
  auto padlume = e2e::Padlume::Start({});
  ASSERT_TRUE(padlume.WaitLocked());
  std::wstring why;
  EXPECT_TRUE(padlume.WaitLockHolds(3000, &why)) << Narrow(why);

  // The pattern window stays on the primary screen; the other monitor has a cover of its own.
  RECT pattern{};
  GetWindowRect(padlume.Pattern(), &pattern);
  EXPECT_EQ(pattern.left, 0);
  EXPECT_EQ(pattern.top, 0);
  EXPECT_EQ(pattern.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(pattern.bottom, GetSystemMetrics(SM_CYSCREEN));
  HWND cover2 = e2e::FindTopWindow(padlume.Pid(), L"PadlumeSecondaryCover", nullptr);
  ASSERT_TRUE(cover2);
  RECT r{};
  GetWindowRect(cover2, &r);
  EXPECT_TRUE(EqualRect(&r, &second));
  EXPECT_TRUE(e2e::SaveScreenAsSeen(L"two_monitors_locked.png"));

  // Close requests to it are refused.
  PostMessageW(cover2, WM_CLOSE, 0, 0);
  PostMessageW(cover2, WM_SYSCOMMAND, SC_CLOSE, 0);
  padlume.WaitIdle();
  EXPECT_TRUE(IsWindowVisible(cover2));

  // A window of another program on the second monitor is covered again.
  const RECT spot{second.left + 40, second.top + 40, second.right - 40, second.bottom - 40};
  auto intruder = e2e::Intruder::Start(spot);
  ASSERT_TRUE(intruder.Window());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (round != 0) intruder.MakeTopmost();
    if (round != 1) intruder.TakeForeground();
    const bool covered = e2e::WaitFor(
        [&] {
          if (intruder.IsAboveLock(cover2)) {
            why = L"the intruder is above the second monitor's cover";
            return false;
          }
          return padlume.LockHolds(&why);
        },
        3000, 5);
    EXPECT_TRUE(covered) << Narrow(why);
  }
  EXPECT_TRUE(e2e::SaveScreenAsSeen(L"two_monitors_after_intruder.png"));

  padlume.DrawPattern({7, 4, 1, 5, 9, 6, 3});
  EXPECT_TRUE(padlume.WaitUnlocked(10000));
  EXPECT_FALSE(IsWindow(cover2) && IsWindowVisible(cover2));
}
