// The lock window's geometry at the DPIs of today's screens: scaled from the
// 96-DPI design, centred by the same rules, and unchanged at 96 DPI.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/rules/DpiScale.h"
#include "lockscreen/rules/GridModel.h"
#include "lockscreen/rules/LockScreenLayout.h"

namespace {

// These are 1, 1.25, 1.5, 1.75, 2 and 3 times the 96-DPI design.
constexpr uint32_t kDpis[] = {96, 120, 144, 168, 192, 288};

// Compares every field the tests read from a DotLayout, since the type is not compared whole.
bool SameDot(const DotLayout& a, const DotLayout& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Size == b.Size && a.RingLeft == b.RingLeft && a.RingTop == b.RingTop &&
         a.RingSize == b.RingSize && a.CenterX == b.CenterX && a.CenterY == b.CenterY && a.PanelX == b.PanelX &&
         a.PanelY == b.PanelY;
}

// Leaving out the DPI argument must give the same layout as passing 96, for all three grid sizes,
// checked entry by entry.
TEST(LockScreenDpi, At96DpiEveryEntryIsTheDesignOne) {
  for (int gridSize : {0, 1, 2}) {
    GridLayout design, at96;
    ComputeGridLayout(design, gridSize, 1366, 768);
    ComputeAlarmPicturePlace(design, 1366, 768);
    ComputeGridLayout(at96, gridSize, 1366, 768, 96);
    ComputeAlarmPicturePlace(at96, 1366, 768, 96);
    EXPECT_EQ(at96.PanelSize, design.PanelSize);
    // The loop covers each LockDots entry, including the panel at index 0 and the alarm picture
    // placed by ComputeAlarmPicturePlace.
    for (int k = 0; k < static_cast<int>(design.LockDots.size()); ++k)
      EXPECT_TRUE(SameDot(at96.LockDots[k], design.LockDots[k])) << "grid " << gridSize << ", entry " << k;
  }
  // These are the ring picture, pen width and panel corner radius at the design DPI.
  EXPECT_EQ(LockRingPictureSize(96), 53);
  EXPECT_EQ(LockPenWidth(96), 19);
  EXPECT_EQ(LockPanelCorner(96), 25);
}

// The figures the Windows test checks on the screen at 144 DPI.
TEST(LockScreenDpi, ThreeByThreeAt144DpiOn1366x768) {
  GridLayout g;
  ComputeGridLayout(g, 0, 1366, 768, 144);
  ComputeAlarmPicturePlace(g, 1366, 768, 144);
  EXPECT_EQ(g.Dpi, 144u);
  EXPECT_EQ(g.PanelSize, 363);         // 242 * 1.5
  EXPECT_EQ(g.LockDots[0].Left, 502);  // 501.5, to even
  EXPECT_EQ(g.LockDots[0].Top, 202);   // 202.5, to even
  const DotLayout& d = g.LockDots[5];
  EXPECT_EQ(d.PanelX, 156);  // 104 * 1.5
  // Left is the panel's Left plus PanelX: 502 + 156 = 658. Top is 202 + 156 = 358.
  EXPECT_EQ(d.Left, 658);
  EXPECT_EQ(d.Top, 358);
  EXPECT_EQ(d.Size, 52);  // twice 17 * 1.5 rounded
  // The centre is Left + Size / 2 = 658 + 26. The ring's left is 684 - 78 / 2 = 645.
  EXPECT_EQ(d.CenterX, 684);
  EXPECT_EQ(d.CenterY, 384);
  EXPECT_EQ(d.RingSize, 78);
  EXPECT_EQ(d.RingLeft, 645);
  EXPECT_EQ(d.RingTop, 345);
  EXPECT_EQ(g.LockDots[kAlarmPictureEntry].Left, 506);  // (1366 - 353) / 2 = 506.5, to even
  EXPECT_EQ(g.LockDots[kAlarmPictureEntry].Top, 192);   // (768 - 384) / 2
}

// For each DPI and grid size on a 1920x1080 screen, the scaled layout must keep the relations the
// design has.
TEST(LockScreenDpi, EveryDpiScalesThePanelDotsAndRingsAndKeepsThemInPlace) {
  for (uint32_t dpi : kDpis) {
    for (int gridSize : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << dpi << " DPI, grid " << gridSize);
      GridLayout design, g;
      ComputeGridLayout(design, gridSize, 1920, 1080);
      ComputeGridLayout(g, gridSize, 1920, 1080, dpi);
      EXPECT_EQ(g.PanelSize, ScaleForDpi(design.PanelSize, dpi));
      // Entry 0 is the panel itself; its Left and Top are the panel's corner on the screen.
      const DotLayout& panel = g.LockDots[0];
      // Centred on the screen as at 96 DPI (within the rounding of an odd difference).
      EXPECT_LE(std::abs(2 * panel.Left + g.PanelSize - 1920), 1);
      EXPECT_LE(std::abs(2 * panel.Top + g.PanelSize - 1080), 1);
      for (int k = 1; k <= g.DotCount(); ++k) {
        SCOPED_TRACE(testing::Message() << "dot " << k);
        const DotLayout &d = g.LockDots[k], &d96 = design.LockDots[k];
        // Dot and ring sizes come from their own per-DPI functions. The test allows them to be one
        // pixel away from ScaleForDpi of the 96-DPI size, because each is rounded separately.
        EXPECT_EQ(d.Size, LockDotSize(dpi));
        EXPECT_EQ(d.RingSize, LockRingSize(dpi));
        EXPECT_LE(std::abs(d.Size - ScaleForDpi(d96.Size, dpi)), 1);
        EXPECT_LE(std::abs(d.RingSize - ScaleForDpi(d96.RingSize, dpi)), 1);
        // Placed in the panel where the design places it, scaled.
        EXPECT_EQ(d.PanelX, ScaleForDpi(d96.PanelX, dpi));
        EXPECT_EQ(d.PanelY, ScaleForDpi(d96.PanelY, dpi));
        EXPECT_EQ(d.Left, panel.Left + d.PanelX);
        EXPECT_EQ(d.Top, panel.Top + d.PanelY);
        // The centre in the dot's middle, the ring centred over it.
        EXPECT_EQ(2 * (d.CenterX - d.Left), d.Size);
        EXPECT_EQ(2 * (d.CenterY - d.Top), d.Size);
        EXPECT_EQ(2 * (d.CenterX - d.RingLeft), d.RingSize);
        EXPECT_EQ(2 * (d.CenterY - d.RingTop), d.RingSize);
        // Ring and dot inside the panel.
        EXPECT_GE(d.RingLeft, panel.Left);
        EXPECT_GE(d.RingTop, panel.Top);
        EXPECT_LE(d.RingLeft + d.RingSize, panel.Left + g.PanelSize);
        EXPECT_LE(d.RingTop + d.RingSize, panel.Top + g.PanelSize);
      }
    }
  }
}

// The hit test follows the scaled dots: a point inside a large dot but
// outside where the 96-DPI dot would be still takes it, and the gap between
// two dots takes none.
TEST(LockScreenDpi, TheHitTestFollowsTheScaledDots) {
  // The DPIs are above 96, so the dots are larger than the design's.
  for (uint32_t dpi : {120u, 144u, 192u}) {
    SCOPED_TRACE(testing::Message() << dpi << " DPI");
    GridLayout g;
    ComputeGridLayout(g, 0, 1366, 768, dpi);
    for (int k = 1; k <= g.DotCount(); ++k) {
      const DotLayout& d = g.LockDots[k];
      // HitTestDot returns the 1-based index of the dot under a point, or -1 when no dot is there.
      EXPECT_EQ(
          HitTestDot(g.LockDots.data(), g.DotCount(), static_cast<float>(d.CenterX), static_cast<float>(d.CenterY)), k);
      // The bottom-right pixel of the dot's square still hits the dot, so the hit area covers the
      // whole square, not just a circle inside it.
      EXPECT_EQ(HitTestDot(g.LockDots.data(), g.DotCount(), static_cast<float>(d.Left + d.Size - 1),
                           static_cast<float>(d.Top + d.Size - 1)),
                k);
      // The first pixel right of the square, level with the centre, lies in the gap between dots.
      EXPECT_EQ(HitTestDot(g.LockDots.data(), g.DotCount(), static_cast<float>(d.Left + d.Size),
                           static_cast<float>(d.CenterY)),
                -1);
    }
  }
}

TEST(LockScreenDpi, AlarmPictureScalesAndStaysCentred) {
  for (uint32_t dpi : kDpis) {
    SCOPED_TRACE(testing::Message() << dpi << " DPI");
    GridLayout g;
    ComputeAlarmPicturePlace(g, 1920, 1080, dpi);
    // The alarm picture is 235 by 256 at 96 DPI and scales like everything else.
    EXPECT_EQ(AlarmPictureWidth(dpi), ScaleForDpi(235, dpi));
    EXPECT_EQ(AlarmPictureHeight(dpi), ScaleForDpi(256, dpi));
    // The picture is centred, with an odd difference allowed to round either way.
    EXPECT_LE(std::abs(2 * g.LockDots[kAlarmPictureEntry].Left + AlarmPictureWidth(dpi) - 1920), 1);
    EXPECT_LE(std::abs(2 * g.LockDots[kAlarmPictureEntry].Top + AlarmPictureHeight(dpi) - 1080), 1);
  }
}

// Each row gives the tops as the screen middle, minus or plus half the scaled panel, plus a
// DPI-dependent offset. At 144 DPI, for example, the time line's top is 384 - 181.5 - 101 = 101.5.
TEST(LockScreenDpi, TextLinesKeepTheirPlacesAroundThePanelAndTheMiddle) {
  struct Case {
    uint32_t dpi;
    int32_t panelSize;
    double time, date, alert, title, countdown;
    int32_t timeFont, dateFont, alertFont, boxHeight, outline;
  };
  // Screen 768 pixels high: its middle at 384.
  const Case cases[] = {
      {96, 242, 384 - 121 - 67, 384 - 121 - 37, 384 + 121 + 20, 384 - 180, 384 + 150, 21, 16, 18, 128, 1},
      {120, 303, 384 - 151.5 - 84, 384 - 151.5 - 46, 384 + 151.5 + 25, 384 - 225, 384 + 188, 26, 20, 23, 160, 1},
      {144, 363, 384 - 181.5 - 101, 384 - 181.5 - 56, 384 + 181.5 + 30, 384 - 270, 384 + 225, 32, 24, 27, 192, 2},
      {192, 484, 384 - 242 - 134, 384 - 242 - 74, 384 + 242 + 40, 384 - 360, 384 + 300, 42, 32, 36, 256, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " DPI");
    // The panel size passed here is the scaled PanelSize the grid tests expect: 242, 303, 363,
    // 484.
    const LockScreenText t = ComputeLockScreenText(768, c.panelSize, c.dpi);
    EXPECT_DOUBLE_EQ(t.Time.Top, c.time);
    EXPECT_DOUBLE_EQ(t.Date.Top, c.date);
    EXPECT_DOUBLE_EQ(t.Alert.Top, c.alert);
    EXPECT_DOUBLE_EQ(t.AlarmTitle.Top, c.title);
    EXPECT_DOUBLE_EQ(t.AlarmCountdown.Top, c.countdown);
    EXPECT_EQ(t.Time.FontPx, c.timeFont);
    EXPECT_EQ(t.Date.FontPx, c.dateFont);
    EXPECT_EQ(t.Alert.FontPx, c.alertFont);
    // The alarm title uses the time's font size, and the countdown uses the alert's font size.
    EXPECT_EQ(t.AlarmTitle.FontPx, c.timeFont);
    EXPECT_EQ(t.AlarmCountdown.FontPx, c.alertFont);
    EXPECT_EQ(t.BoxHeight, c.boxHeight);
    // The outline is 1 pixel up to 120 DPI and 2 pixels at 144 and 192.
    EXPECT_EQ(t.Outline, c.outline);
  }
}

}  // namespace
