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

namespace {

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

  ShowSecondaryCovers();
  const auto covers = SecondaryCoverWindows();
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

  HideSecondaryCovers();
  EXPECT_TRUE(SecondaryCoverWindows().empty());
  EXPECT_FALSE(IsWindow(covers[0]));
  ImageCache.Images[kSlotBackground].reset();
}
