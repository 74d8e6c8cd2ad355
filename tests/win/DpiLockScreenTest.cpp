// The lock screen at the DPI the run sets (PADLUME_TEST_DPI: 96, 120, 144 or
// 192, set in the prefix by tests/dpi/dpi-test.sh): the panel, a dot, a ring
// over its dot, a drawn line, the clock's text and the siren's picture, each
// measured on the composed picture and compared with its 96-DPI size scaled
// by dpi / 96. Screenshots of the resting lock screen, a drag and the siren
// go to the run's screenshot folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "core/Dpi.h"
#include "core/ImageCache.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/DpiScale.h"
#include "core/rules/TextRules.h"
#include "lockscreen/rules/GridModel.h"
#include "lockscreen/rules/LockScreenLayout.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/win/LockScreenWorld.h"

namespace {

// 96-DPI design values of the 3 x 3 panel.
constexpr int kPanel96 = 242;
constexpr int kDotCentre96 = 121;  // dot 5's centre from the panel's corner (104 + 17)
constexpr int kDot96 = 34;
constexpr int kRing96 = 52;
constexpr int kPen96 = 19;
// The nearly opaque part (alpha above 200) of the red alarm picture, in
// pixels of its 235 x 256 resource: through (117, 149) it spans columns
// 60..174 and rows 63..234.
constexpr int kAlarmX96 = 117, kAlarmY96 = 149;
constexpr int kAlarmColumns96[] = {60, 175}, kAlarmRows96[] = {63, 235};  // first and one past the last

uint32_t TestDpi() {
  const char* text = std::getenv("PADLUME_TEST_DPI");
  return text ? static_cast<uint32_t>(std::atoi(text)) : 0;
}

int Red(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int Green(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int Blue(uint32_t p) { return static_cast<int>(p & 0xFF); }
bool IsBlue(uint32_t p) { return Blue(p) > 200 && Red(p) < 60 && Green(p) < 110; }
bool IsWhite(uint32_t p) { return Red(p) > 240 && Green(p) > 240 && Blue(p) > 240; }
bool IsPanelDot(uint32_t p) { return Red(p) > 85; }  // the pale dot over the dark panel (premultiplied)

// First and last pixel of the run of `inside` pixels through (x, y) along a row or a column.
struct Span {
  int first = 0, last = 0;
  int Length() const { return last - first + 1; }
  double Middle() const { return (first + last) / 2.0; }
};
Span SpanThrough(const std::function<bool(int, int)>& inside, int x, int y, bool alongRow) {
  Span run{alongRow ? x : y, alongRow ? x : y};
  const auto at = [&](int i) { return alongRow ? inside(i, y) : inside(x, i); };
  while (at(run.first - 1)) --run.first;
  while (at(run.last + 1)) ++run.last;
  return run;
}

class DpiLockScreen : public LockScreenTest {
 protected:
  void SetUp() override {
    dpi_ = TestDpi();
    if (dpi_ == 0) GTEST_SKIP() << "PADLUME_TEST_DPI is not set (tests/dpi/dpi-test.sh sets it)";
    LockScreenTest::SetUp();
    Config.GridSize = 0;
    SetDefaultPattern(Config);
    Config.AlertThreshold = 0;
    Config.AlertMode = 0;
    Pattern().Timer2_Timer();
    // Shown before its picture is pushed: Wine drops a push to a hidden layered window.
    Cover().ShowTopmost();
    Cover().IniBackground();
    Pattern().ShowTopmostFocused();
    Pattern().PatternNormal();
  }
  int S(int length96) const { return ScaleForDpi(length96, dpi_); }
  uint32_t Shown(int x, int y) { return Pattern().ShownPixel(x, y); }
  // The screen shows the picture at (x, y) (the pushes have reached it).
  bool OnScreen(int x, int y, const std::function<bool(COLORREF)>& looks) {
    return e2e::WaitFor([&] { return looks(e2e::ScreenPixel(x, y)); }, 5000);
  }
  void Screenshot(const wchar_t* name) { EXPECT_TRUE(e2e::SaveScreenshot(name)) << "screenshot " << name; }

  uint32_t dpi_ = 0;
};

}  // namespace

TEST_F(DpiLockScreen, TheProgramIsToldTheDpiOfTheRunAndLaysTheLockScreenOutAtIt) {
  EXPECT_EQ(PrimaryMonitorDpi(), dpi_) << "the manifest makes the program DPI aware";
  EXPECT_EQ(PatternGrid::Grid.Dpi, dpi_);
  // The screen in real pixels: the virtual display's size, whatever the DPI.
  EXPECT_EQ(ScreenValues::ScreenWidthPx, GetSystemMetrics(SM_CXSCREEN));
  RECT monitor{};
  HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetMonitorInfoW(primary, &info));
  monitor = info.rcMonitor;
  EXPECT_EQ(ScreenValues::ScreenWidthPx, monitor.right - monitor.left);
  EXPECT_EQ(ScreenValues::ScreenHeightPx, monitor.bottom - monitor.top);
  // The cover's background fills it.
  RECT cover{};
  GetWindowRect(Cover().hwnd(), &cover);
  EXPECT_EQ(cover.right - cover.left, ScreenValues::ScreenWidthPx);
  EXPECT_EQ(cover.bottom - cover.top, ScreenValues::ScreenHeightPx);
  ASSERT_TRUE(ImageCache.Images[kSlotBackground]);
  EXPECT_EQ(static_cast<int>(ImageCache.Images[kSlotBackground]->GetWidth()), ScreenValues::ScreenWidthPx);
}

TEST_F(DpiLockScreen, PanelAndDotAreScaledAndCentred) {
  const int size = S(kPanel96);
  const int left = RoundHalfEven((ScreenValues::ScreenWidthPx - size) / 2.0),
            top = RoundHalfEven((ScreenValues::ScreenHeightPx - size) / 2.0);
  ASSERT_EQ(PatternGrid::Grid.PanelSize, size);
  const int midX = left + size / 2, midY = top + size / 2;
  ASSERT_TRUE(OnScreen(PatternGrid::Grid.LockDots[5].CenterX, PatternGrid::Grid.LockDots[5].CenterY, [](COLORREF c) {
    return GetRValue(c) > 140 && GetRValue(c) < 230;
  })) << "the panel's dots on the screen";
  Screenshot(L"lockscreen_resting.png");

  // The panel's body from its left edge to its right edge and from top to
  // bottom, the resting picture just outside (checked between the dots'
  // rows and columns: the edges' middles are body, not dot).
  const auto body = [&](int x, int y) { return AlphaOf(Shown(x, y)) >= 190; };
  const Span across = SpanThrough(body, left + S(12), midY - S(37), true);
  EXPECT_EQ(across.first, left);
  EXPECT_EQ(across.Length(), size);
  const Span down = SpanThrough(body, midX - S(37), top + S(12), false);
  EXPECT_EQ(down.first, top);
  EXPECT_EQ(down.Length(), size);

  // Dot 5 in the middle: where the design puts it, of the design's size, scaled.
  const auto dot = [&](int x, int y) { return IsPanelDot(Shown(x, y)); };
  const int cx = left + S(kDotCentre96), cy = top + S(kDotCentre96);
  const Span dotRow = SpanThrough(dot, cx, cy, true), dotColumn = SpanThrough(dot, cx, cy, false);
  EXPECT_NEAR(dotRow.Middle(), cx, 1.0);
  EXPECT_NEAR(dotColumn.Middle(), cy, 1.0);
  EXPECT_NEAR(dotRow.Length(), S(kDot96), 2);
  EXPECT_NEAR(dotColumn.Length(), S(kDot96), 2);
}

TEST_F(DpiLockScreen, RingsSitOverTheirDotsAndLinesHaveTheScaledPen) {
  FrmPattern& form = Pattern();
  for (int dot : {1, 2, 5, 9}) form.DrawnPattern.Enter(dot);
  form.PatternAction(false);
  const DotLayout &one = PatternGrid::Grid.LockDots[1], &two = PatternGrid::Grid.LockDots[2],
                  &five = PatternGrid::Grid.LockDots[5];
  ASSERT_TRUE(OnScreen(five.CenterX, five.RingTop, [](COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 60; }))
      << "the drag's picture on the screen";
  Screenshot(L"lockscreen_drag.png");

  // Dot 5's ring: a white disc on the dot's centre, the blue outline around
  // it centred on the dot, of the design's diameter scaled.
  EXPECT_TRUE(IsWhite(Shown(five.CenterX, five.CenterY)));
  const auto notBlue = [&](int x, int y) { return !IsBlue(Shown(x, y)); };
  const Span inner = SpanThrough(notBlue, five.CenterX, five.CenterY, true);
  const Span innerColumn = SpanThrough(notBlue, five.CenterX, five.CenterY, false);
  EXPECT_NEAR(inner.Middle(), five.CenterX, 1.0);
  EXPECT_NEAR(innerColumn.Middle(), five.CenterY, 1.0);
  // The outline's inner edge lies half a pixel inside the outer diameter.
  EXPECT_NEAR(inner.Length(), S(kRing96), 3);
  EXPECT_NEAR(innerColumn.Length(), S(kRing96), 3);
  // The dot below: the ring's white disc covers the dot exactly.
  const auto white = [&](int x, int y) { return IsWhite(Shown(x, y)); };
  EXPECT_NEAR(SpanThrough(white, five.CenterX, five.CenterY, true).Length(), S(kDot96), 3);

  // The line from dot 1 to dot 2: blue across the pen's width.
  const int between = (one.CenterX + two.CenterX) / 2;
  ASSERT_TRUE(IsBlue(Shown(between, one.CenterY)));
  const auto blue = [&](int x, int y) { return IsBlue(Shown(x, y)); };
  const Span pen = SpanThrough(blue, between, one.CenterY, false);
  EXPECT_NEAR(pen.Middle(), one.CenterY, 1.0);
  EXPECT_NEAR(pen.Length(), S(kPen96), 2);
}

// The keyboard's focus ring: a white circle of the design's radius scaled,
// centred on its dot, with dark rims that keep it seen over the panel and
// any background; it follows the arrows.
TEST_F(DpiLockScreen, TheFocusRingIsScaledAndCentredOnItsDot) {
  FrmPattern& form = Pattern();
  form.Form_KeyDown(VK_RIGHT, 0);  // the first key shows the ring on the middle dot
  ASSERT_EQ(form.FocusDot(), 5);
  const DotLayout& five = PatternGrid::Grid.LockDots[5];
  const int radius = S(31);
  ASSERT_TRUE(OnScreen(five.CenterX + radius, five.CenterY, [](COLORREF c) { return GetRValue(c) > 230; }))
      << "the ring on the screen";
  Screenshot(L"lockscreen_focus_ring.png");
  // Along the row and the column through the centre: white at the radius on
  // either side, dark just outside, the panel's dark body between ring and dot.
  const auto white = [&](int x, int y) { return IsWhite(Shown(x, y)); };
  for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    SCOPED_TRACE(testing::Message() << dx << "," << dy);
    const int x = five.CenterX + dx * radius, y = five.CenterY + dy * radius;
    EXPECT_TRUE(white(x, y));
    const Span line = SpanThrough(white, x, y, dx != 0);
    EXPECT_NEAR(line.Length(), S(3), 2) << "the white line's width";
    const int outside = S(3) + 1;
    EXPECT_LT(Red(Shown(x + dx * outside, y + dy * outside)), 60) << "a dark rim outside";
    EXPECT_LT(Red(Shown(x - dx * outside, y - dy * outside)), 60) << "a dark rim inside";
  }
  // The arrows move it: one to the right it circles dot 6, and dot 5 has none.
  form.Form_KeyDown(VK_RIGHT, 0);
  EXPECT_EQ(form.FocusDot(), 6);
  const DotLayout& six = PatternGrid::Grid.LockDots[6];
  EXPECT_TRUE(white(six.CenterX, six.CenterY - radius));
  EXPECT_FALSE(white(five.CenterX, five.CenterY - radius));
  form.Form_KeyDown(VK_ESCAPE, 0);
}

TEST_F(DpiLockScreen, TheClockIsDrawnInTheScaledFontAboveThePanel) {
  const LockScreenText lines =
      ComputeLockScreenText(ScreenValues::ScreenHeightPx, PatternGrid::Grid.PanelSize, PatternGrid::Grid.Dpi);
  EXPECT_EQ(lines.Time.FontPx, S(21));
  // The rows of the clock's glyphs: white text between its line's top and the date's.
  const int from = static_cast<int>(lines.Time.Top), to = static_cast<int>(lines.Date.Top);
  int firstRow = -1, lastRow = -1;
  for (int y = std::max(from - S(10), 0); y < to; ++y) {
    for (int x = 0; x < ScreenValues::ScreenWidthPx; ++x) {
      if (Red(Shown(x, y)) > 200 && Green(Shown(x, y)) > 200) {
        if (firstRow < 0) firstRow = y;
        lastRow = y;
        break;
      }
    }
  }
  ASSERT_GE(firstRow, from) << "the clock's text starts in its line";
  const int height = lastRow - firstRow + 1;
  // Digits fill about two thirds of the font's character height; a font left
  // at its 96-DPI size would fill much less of a scaled one.
  EXPECT_GE(height, lines.Time.FontPx / 2) << "glyph rows " << firstRow << ".." << lastRow;
  EXPECT_LE(height, lines.Time.FontPx);
}

TEST_F(DpiLockScreen, TheSirenPictureIsScaledAndCentred) {
  FrmPattern& form = Pattern();
  form.AlarmToggle = true;  // the red picture
  form.PatternAlert(30);
  const DotLayout& corner = PatternGrid::Grid.LockDots[kAlarmPictureEntry];
  const int width = S(kAlarmPictureWidth), height = S(kAlarmPictureHeight);
  EXPECT_EQ(corner.Left, RoundHalfEven((ScreenValues::ScreenWidthPx - width) / 2.0));
  EXPECT_EQ(corner.Top, RoundHalfEven((ScreenValues::ScreenHeightPx - height) / 2.0));
  const int cx = corner.Left + S(kAlarmX96), cy = corner.Top + S(kAlarmY96);
  const uint32_t composed = Shown(cx, cy);
  ASSERT_TRUE(OnScreen(cx, cy, [&](COLORREF c) {
    return std::abs(GetRValue(c) - Red(composed)) < 8 && std::abs(GetGValue(c) - Green(composed)) < 8 &&
           std::abs(GetBValue(c) - Blue(composed)) < 8;
  })) << "the siren's picture on the screen";
  Screenshot(L"lockscreen_siren.png");

  // The opaque part of the picture, measured through the same point.
  const auto opaque = [&](int x, int y) {
    return x >= corner.Left && x < corner.Left + width && y >= corner.Top && y < corner.Top + height &&
           AlphaOf(Shown(x, y)) > 200;
  };
  ASSERT_TRUE(opaque(cx, cy));
  const Span row = SpanThrough(opaque, cx, cy, true), column = SpanThrough(opaque, cx, cy, false);
  EXPECT_NEAR(row.first, corner.Left + S(kAlarmColumns96[0]), 2);
  EXPECT_NEAR(row.last + 1, corner.Left + S(kAlarmColumns96[1]), 2);
  EXPECT_NEAR(column.first, corner.Top + S(kAlarmRows96[0]), 2);
  EXPECT_NEAR(column.last + 1, corner.Top + S(kAlarmRows96[1]), 2);
}
