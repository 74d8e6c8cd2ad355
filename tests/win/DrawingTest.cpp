// The pictures of the lock screen: panel, rings, the pattern window's resting
// and drag pictures, the cover and its blinds, and the strip cache.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <vector>

#include "app/Forms.h"
#include "core/ImageCache.h"
#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "core/ModDraw.h"
#include "lockscreen/rules/AlarmRules.h"
#include "lockscreen/rules/EffectGeometry.h"
#include "lockscreen/rules/GridModel.h"
#include "core/rules/LockState.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/win/LockScreenWorld.h"

namespace {

constexpr uint32_t kResting = 0x01000000;
constexpr int kScratchSlot = 15;  // a slot the program leaves empty

uint32_t ImagePixel(Gdiplus::Image* image, int x, int y) {
  Gdiplus::Color c;
  static_cast<Gdiplus::Bitmap*>(image)->GetPixel(x, y, &c);
  return c.GetValue();
}

// What the pattern window shows: its panel layer over its full-screen surface.
struct ShownPicture {
  const FrmPattern& form;
  uint32_t Pixel(int x, int y) const { return form.ShownPixel(x, y); }
  int Width() const { return form.Canvas().Width(); }
  int Height() const { return form.Canvas().Height(); }
  bool Valid() const { return form.Canvas().Valid(); }
};

// Pixels row by row from the top.
template <class Picture>
std::vector<uint32_t> Snapshot(const Picture& s) {
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(s.Width()) * s.Height());
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) pixels.push_back(s.Pixel(x, y));
  return pixels;
}

// First differing pixel as "x,y: got vs want", or empty when equal.
template <class Picture>
std::string FirstDifference(const Picture& s, const std::vector<uint32_t>& want) {
  for (std::size_t i = 0; i < want.size(); ++i) {
    const int x = static_cast<int>(i % s.Width()), y = static_cast<int>(i / s.Width());
    const uint32_t got = s.Pixel(x, y);
    if (got != want[i]) {
      char text[96];
      snprintf(text, sizeof text, "%d,%d: %08x vs %08x", x, y, got, want[i]);
      return text;
    }
  }
  return {};
}

// The screen's pixels in the rectangle, row by row (0x00RRGGBB).
std::vector<uint32_t> GrabScreen(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  std::vector<uint32_t> pixels(static_cast<std::size_t>(w) * h);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<const uint32_t*>(bits)[i] & 0xFFFFFF;
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// The screen once two grabs in a row agree (the compositor has caught up).
template <typename Grab>
std::vector<uint32_t> SettledScreen(Grab grab) {
  std::vector<uint32_t> last = grab();
  e2e::WaitFor(
      [&] {
        std::vector<uint32_t> now = grab();
        const bool same = now == last;
        last = std::move(now);
        return same;
      },
      3000, 50);
  return last;
}

void DrawPattern(FrmPattern& form, const std::vector<int32_t>& dots) {
  form.DrawnPattern.Reset(PatternGrid::Grid.DotCount());
  for (int32_t d : dots) form.DrawnPattern.Enter(d);
}

}  // namespace

// ---- prepared pictures ----------------------------------------------------

TEST(ModDraw, PanelHasRoundedTransparentCornersATranslucentBodyAndPaleDots) {
  LockScreenWorld::Get();
  const int s = PatternGrid::Grid.PanelSize;
  CreatePanelBitmap(s, s, kScratchSlot, true);
  Gdiplus::Image* panel = ImageCache.Images[kScratchSlot].get();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(static_cast<int>(panel->GetWidth()), s);

  const struct { int x, y; } corners[] = {{0, 0}, {s - 1, 0}, {0, s - 1}, {s - 1, s - 1}, {3, 3}, {s - 4, s - 4}};
  for (const auto& c : corners) EXPECT_EQ(AlphaOf(ImagePixel(panel, c.x, c.y)), 0) << c.x << "," << c.y;

  const struct {
    int x, y;
  } body[] = {{s / 2, 0}, {s / 2, s - 1}, {0, s / 2},      {s - 1, s / 2}, {s / 2, 10},     {10, s / 2},
              {25, 1},    {1, 25},        {s - 26, s - 2}, {14, 14},       {s - 15, s - 15}};
  for (const auto& b : body) EXPECT_EQ(ImagePixel(panel, b.x, b.y), 0xCC000000u) << b.x << "," << b.y;

  // A dot: white at 67 % over the body.
  const uint32_t dot = Over(0xAAFFFFFF, 0xCC000000);
  for (int k = 1; k <= PatternGrid::Grid.DotCount(); ++k) {
    const DotLayout& d = PatternGrid::Grid.LockDots[k];
    const Gdiplus::Color c(ImagePixel(panel, d.PanelX + 17, d.PanelY + 17));
    EXPECT_NEAR(c.GetA(), dot >> 24, 1) << "dot " << k;
    EXPECT_NEAR(c.GetR(), 0xFF * 0xAA / (dot >> 24), 2) << "dot " << k;  // un-premultiplied grey
  }
  ReleaseImageSlot(kScratchSlot);
}

TEST(ModDraw, RingsHaveAWhiteDiscInsideAShadeAndAColouredOutline) {
  LockScreenWorld::Get();
  const struct {
    bool small, red;
    int size, outer, inner;
    uint32_t outline;
  } rings[] = {
      {false, false, 53, 52, 34, kBlueOutline},
      {false, true, 53, 52, 34, kRedOutline},
      {true, false, 37, 36, 24, kBlueOutline},
      {true, true, 37, 36, 24, kRedOutline},
  };
  for (const auto& r : rings) {
    SCOPED_TRACE(r.size * 10 + r.red);
    if (r.red) {
      CreateRedRingBitmap(r.size, r.size, kScratchSlot, r.small, true);
    } else {
      CreateBlueRingBitmap(r.size, r.size, kScratchSlot, r.small, true);
    }
    Gdiplus::Image* ring = ImageCache.Images[kScratchSlot].get();
    ASSERT_NE(ring, nullptr);
    const int c = r.outer / 2, offset = (r.outer - r.inner) / 2;
    EXPECT_EQ(ImagePixel(ring, c, c), 0xFFFFFFFFu);
    EXPECT_EQ(ImagePixel(ring, c, offset + 1), 0xFFFFFFFFu);             // just inside the disc's top
    EXPECT_EQ(ImagePixel(ring, c, r.outer - offset - 2), 0xFFFFFFFFu);   // and its bottom
    EXPECT_NEAR(AlphaOf(ImagePixel(ring, c, offset / 2 + 1)), 0x77, 2);  // the shade between disc and outline
    EXPECT_EQ(AlphaOf(ImagePixel(ring, 0, 0)), 0);
    // The outline: the strongest colour along the top edge is the outline colour.
    const Gdiplus::Color edge(ImagePixel(ring, c, 0));
    const Gdiplus::Color want(r.outline);
    EXPECT_GT(edge.GetA(), 0x90);
    EXPECT_NEAR(edge.GetR(), want.GetR(), 90);
    EXPECT_NEAR(edge.GetB(), want.GetB(), 90);
    ReleaseImageSlot(kScratchSlot);
  }
}

// ---- the pattern window ---------------------------------------------------

TEST_F(LockScreenTest, RestingPictureCentresThePanelAndLeavesTheRestAtAlphaOne) {
  const int w = ScreenValues::ScreenWidthPx, h = ScreenValues::ScreenHeightPx, s = PatternGrid::Grid.PanelSize;
  const DotLayout& panel = PatternGrid::Grid.LockDots[0];
  EXPECT_EQ(panel.Left, RoundHalfEven((w - s) / 2.0));
  EXPECT_EQ(panel.Top, RoundHalfEven((h - s) / 2.0));
  if (w == 1366 && h == 768) {
    EXPECT_EQ(panel.Left, 562);
    EXPECT_EQ(panel.Top, 263);
  }
  Pattern().PatternNormal();
  const ShownPicture c{Pattern()};
  ASSERT_TRUE(c.Valid());
  EXPECT_EQ(Pattern().WindowAlpha(), 255);

  // Nothing drawn: black at alpha 1, so the window looks empty yet takes the mouse.
  const struct {
    int x, y;
  } empty[] = {{0, 0},
               {w - 1, h - 1},
               {w - 1, 0},
               {0, h - 1},
               {panel.Left - 2, h / 2},
               {panel.Left + s + 1, h / 2},
               {w / 2, panel.Top + s + 5},
               {panel.Left, panel.Top},
               {panel.Left + s - 1, panel.Top + s - 1}};
  for (const auto& e : empty) EXPECT_EQ(c.Pixel(e.x, e.y), kResting) << e.x << "," << e.y;

  // The panel body at 80 % over the resting pixel, and every dot paler on it.
  const uint32_t body = Over(0xCC000000, kResting);
  EXPECT_TRUE(NearPixel(c.Pixel(panel.Left + s / 2, panel.Top + 3), body, 1));
  EXPECT_TRUE(NearPixel(c.Pixel(panel.Left + 3, panel.Top + s / 2), body, 1));
  const uint32_t dot = Over(0xAAFFFFFF, body);
  for (int k = 1; k <= PatternGrid::Grid.DotCount(); ++k) {
    const DotLayout& d = PatternGrid::Grid.LockDots[k];
    EXPECT_TRUE(NearPixel(c.Pixel(d.CenterX, d.CenterY), dot, 2))
        << "dot " << k << std::hex << " " << c.Pixel(d.CenterX, d.CenterY);
  }

  // Text: the clock above the panel, the warning below: some opaque white pixels in each band.
  auto whiteIn = [&](int top, int bottom) {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, h); ++y)
      for (int x = 0; x < w; ++x) n += c.Pixel(x, y) == 0xFFFFFFFF;
    return n;
  };
  EXPECT_GT(whiteIn(panel.Top - 67, panel.Top - 37), 20) << "time line";
  EXPECT_GT(whiteIn(panel.Top - 37, panel.Top), 20) << "date line";
  EXPECT_GT(whiteIn(panel.Top + s + 20, panel.Top + s + 50), 20) << "warning line";
}

TEST_F(LockScreenTest, ASelectedDotCarriesItsRingWithTheWhiteDiscExactlyOverTheDot) {
  DrawPattern(Pattern(), {5});
  Pattern().PatternAction(false);
  const ShownPicture c{Pattern()};
  const DotLayout& d = PatternGrid::Grid.LockDots[5];
  EXPECT_EQ(c.Pixel(d.CenterX, d.CenterY), 0xFFFFFFFFu);
  // Along the centre row and column the white disc spans the dot's 34 pixels, centred on it.
  int left = d.CenterX, right = d.CenterX, top = d.CenterY, bottom = d.CenterY;
  while (c.Pixel(left - 1, d.CenterY) == 0xFFFFFFFF) --left;
  while (c.Pixel(right + 1, d.CenterY) == 0xFFFFFFFF) ++right;
  while (c.Pixel(d.CenterX, top - 1) == 0xFFFFFFFF) --top;
  while (c.Pixel(d.CenterX, bottom + 1) == 0xFFFFFFFF) ++bottom;
  EXPECT_NEAR(left, d.Left, 1);
  EXPECT_NEAR(right, d.Left + d.Size - 1, 1);
  EXPECT_NEAR(top, d.Top, 1);
  EXPECT_NEAR(bottom, d.Top + d.Size - 1, 1);
  // Beyond the disc the ring's shade darkens the panel; beyond the ring the panel is as before.
  const uint32_t body = Over(0xCC000000, kResting);
  EXPECT_GT(AlphaOf(c.Pixel(d.Left - 4, d.CenterY)), AlphaOf(body));
  EXPECT_TRUE(NearPixel(c.Pixel(d.RingLeft - 3, d.CenterY), body, 1));
  // Blue while dragging, red when checked.
  const uint32_t blueEdge = c.Pixel(d.CenterX, d.RingTop);
  Pattern().PatternAction(true);
  const uint32_t redEdge = c.Pixel(d.CenterX, d.RingTop);
  EXPECT_GT(blueEdge & 0xFF, (blueEdge >> 16) & 0xFF);
  EXPECT_GT((redEdge >> 16) & 0xFF, redEdge & 0xFF);
}

TEST_F(LockScreenTest, LinesJoinTheCentresInTheInkOfTheState) {
  DrawPattern(Pattern(), {1, 3});
  Pattern().PatternAction(false);
  const ShownPicture c{Pattern()};
  const DotLayout &a = PatternGrid::Grid.LockDots[1], &b = PatternGrid::Grid.LockDots[3];
  const int midX = (a.CenterX + b.CenterX) / 2;  // over dot 2, which is not selected
  EXPECT_EQ(c.Pixel(midX, a.CenterY), 0xFF003FFFu);
  EXPECT_EQ(c.Pixel(midX, a.CenterY - 9), 0xFF003FFFu);  // 19 pixels wide
  EXPECT_NE(c.Pixel(midX, a.CenterY - 11), 0xFF003FFFu);
  Pattern().PatternAction(true);
  EXPECT_EQ(c.Pixel(midX, a.CenterY), 0xFFFF0000u);
}

// The drag picture reuses the static layer and pushes only what changed; the
// surface must end up exactly as a full redraw would leave it.
TEST_F(LockScreenTest, IncrementalPicturesEqualAFullRedrawPixelForPixel) {
  FrmPattern& form = Pattern();
  const ShownPicture c{form};
  form.PatternNormal();
  struct Step {
    std::vector<int32_t> dots;  // empty: PatternNormal
    bool red;
  };
  const Step steps[] = {
      {{1}, false},          {{1, 2}, false},          {{1, 2, 5}, false},
      {{1, 2, 5, 9}, false}, {{1, 2, 5, 9, 7}, false}, {{1, 2, 5, 9, 7}, true},
      {{}, false},                                                   // released, checked, back to rest
      {{9}, false},          {{9, 1}, false},          {{}, false},  // a long diagonal, then Esc
      {{3, 7}, false},
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(++n);
    auto draw = [&] {
      if (step.dots.empty()) {
        form.PatternNormal();
      } else {
        DrawPattern(form, step.dots);
        form.PatternAction(step.red);
      }
    };
    draw();
    const std::vector<uint32_t> incremental = Snapshot(c);
    form.ForgetReusedPicture();
    draw();
    EXPECT_EQ(FirstDifference(c, incremental), "") << "full redraw vs incremental";
  }
  // The clock moving on during a drag rebuilds the static layer: still identical.
  DrawPattern(form, {4, 5});
  form.PatternAction(false);
  form.TimeText = L"23:59  下午";
  form.PatternAction(false);
  const std::vector<uint32_t> afterTick = Snapshot(c);
  form.ForgetReusedPicture();
  form.PatternAction(false);
  EXPECT_EQ(FirstDifference(c, afterTick), "");
  form.Timer2_Timer();  // back to the real time
}

// A siren flash draws and pushes only the alarm picture's own layer when the
// lines under it stay; the two layers together show the picture drawn whole.
TEST_F(LockScreenTest, AlarmFlashesOnTheirLayerEqualAFullRedrawPixelForPixel) {
  FrmPattern& form = Pattern();
  const ShownPicture c{form};
  form.PatternNormal();
  const std::vector<uint32_t> resting = Snapshot(c);
  for (int32_t secondsLeft : {60, 59, 1}) {
    SCOPED_TRACE(secondsLeft);
    form.PatternAlert(secondsLeft);  // the lines drawn anew
    bool toggle = form.AlarmToggle;
    const IntrusionFrame frame = NextIntrusionFrame(toggle, secondsLeft);
    form.PatternAlert(secondsLeft);  // the same lines: only the picture changes colour
    const std::vector<uint32_t> layered = Snapshot(c);

    form.RestoreGDIPlus();
    const double h = ScreenValues::ScreenHeightPx;
    form.DrawText(frame.Title, 0, h / 2 - 180, 21, 1, 1);
    const DotLayout& corner = PatternGrid::Grid.LockDots[kAlarmPictureEntry];
    DrawImageSlot(Drawing::PatternGraphics, frame.Red ? kSlotAlarmRed : kSlotAlarmBlue, 1, corner.Left, corner.Top, 0,
                  0);
    form.DrawText(frame.Countdown, 0, h / 2 + 150, 18, 1, 1);
    EXPECT_EQ(FirstDifference(c, layered), "") << "full redraw vs layered";
  }
  // The siren over: its picture goes with it.
  form.PatternAlert(30);
  form.PatternNormal();
  EXPECT_EQ(FirstDifference(c, resting), "");
}

TEST_F(LockScreenTest, TheScreenShowsTheSamePictureAfterIncrementalPushes) {
  FrmPattern& form = Pattern();
  form.Timer2_Timer();  // the clock lines settled, so no tick redraws in between
  Cover().IniBackground();
  Cover().ShowTopmost();
  form.ShowTopmostFocused();
  form.PatternNormal();
  const DotLayout& panel = PatternGrid::Grid.LockDots[0];
  const int s = PatternGrid::Grid.PanelSize;
  auto grab = [&] { return GrabScreen(RECT{panel.Left, panel.Top, panel.Left + s, panel.Top + s}); };
  for (const auto& dots : {std::vector<int32_t>{1}, {1, 5}, {1, 5, 9}, {1, 5, 9, 6}}) {
    DrawPattern(form, dots);
    form.PatternAction(false);
  }
  // The screen catches up with the last push in its own time (the panel layer
  // is a window of its own): the last dot entered (6, white in its centre) is
  // there before the picture is taken. A busy machine's screen can hold still
  // for a moment with an earlier push only.
  const DotLayout& last = PatternGrid::Grid.LockDots[6];
  auto lastDotShown = [&] { return (e2e::ScreenPixel(last.CenterX, last.CenterY) & 0xFFFFFF) == 0xFFFFFF; };
  EXPECT_TRUE(e2e::WaitFor(lastDotShown, 3000));
  const auto incremental = SettledScreen(grab);
  form.ForgetReusedPicture();
  form.PatternAction(false);
  // The full redraw pushes the layer anew: waited for in the same way.
  EXPECT_TRUE(e2e::WaitFor(lastDotShown, 3000));
  const auto full = SettledScreen(grab);
  int differing = 0;
  for (std::size_t i = 0; i < full.size(); ++i) {
    if (full[i] != incremental[i] && differing++ < 60)
      ADD_FAILURE() << "at " << panel.Left + static_cast<int>(i % s) << "," << panel.Top + static_cast<int>(i / s)
                    << std::hex << " full " << full[i] << " incremental " << incremental[i];
  }
  EXPECT_EQ(differing, 0) << "of " << full.size();
  // And the pattern is really on the screen: the centre of dot 5 is white.
  const DotLayout& five = PatternGrid::Grid.LockDots[5];
  EXPECT_EQ(full[(five.CenterY - panel.Top) * s + five.CenterX - panel.Left] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(LockScreenTest, DrawingOnTheSurfaceFromOutsideForcesAFullPicture) {
  // The alarm screen clears and draws on the surface itself; the next resting
  // picture must not reuse what it thinks is there.
  FrmPattern& form = Pattern();
  form.PatternNormal();
  const std::vector<uint32_t> resting = Snapshot(ShownPicture{form});
  form.RestoreGDIPlus();
  form.DrawText(L"入 侵 警 报 !", 0, ScreenValues::ScreenHeightPx / 2.0 - 180, 21, 1, 1);
  form.ExUpdateGDIPlus(255);
  form.PatternNormal();
  EXPECT_EQ(FirstDifference(ShownPicture{form}, resting), "");
}

TEST_F(LockScreenTest, TextIsCentredWithAOnePixelOutline) {
  FrmPattern& form = Pattern();
  form.RestoreGDIPlus();
  const int y = 100;
  form.DrawText(L"   MMMM   ", 0, y, 40, 1, 1);
  const LayeredSurface& c = form.Canvas();
  int minX = ScreenValues::ScreenWidthPx, maxX = -1, dark = 0;
  for (int row = y; row < y + 60; ++row) {
    for (int x = 0; x < ScreenValues::ScreenWidthPx; ++x) {
      const uint32_t p = c.Pixel(x, row);
      if (p == 0xFFFFFFFF) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
      if (p == 0xFF000000) ++dark;
    }
  }
  ASSERT_LE(minX, maxX) << "no text drawn";
  // Centred across the screen once the outer blanks are gone.
  EXPECT_NEAR((minX + maxX) / 2.0, ScreenValues::ScreenWidthPx / 2.0, 4.0);
  EXPECT_GT(dark, 20) << "outline";
  form.RestoreGDIPlus();
  form.DrawText(L"MMMM", 0, y, 40, 1, 0);
  dark = 0;
  for (int row = y - 2; row < y + 60; ++row)
    for (int x = 0; x < ScreenValues::ScreenWidthPx; ++x) dark += c.Pixel(x, row) == 0xFF000000;
  EXPECT_EQ(dark, 0) << "no outline without a border";
}

// ---- the cover --------------------------------------------------------------

TEST_F(LockScreenTest, CoverRestsOnTheBackgroundAndTheBlindsEndOnTheFullPictureOrNearlyNothing) {
  FrmBackground& cover = Cover();
  const LayeredSurface& c = cover.Surface();
  ASSERT_TRUE(c.Valid());
  cover.IniBackground();
  const std::vector<uint32_t> resting = Snapshot(c);
  {
    // The resting picture is what GDI+ draws: the scaled picture over opaque black.
    Gdiplus::Bitmap expected(ScreenValues::ScreenWidthPx, ScreenValues::ScreenHeightPx, PixelFormat32bppPARGB);
    Gdiplus::Graphics g(static_cast<Gdiplus::Image*>(&expected));
    g.Clear(Gdiplus::Color(0xFF000000));
    g.DrawImage(ImageCache.Images[kSlotBackground].get(), 0, 0, ScreenValues::ScreenWidthPx,
                ScreenValues::ScreenHeightPx);
    Gdiplus::Rect all(0, 0, ScreenValues::ScreenWidthPx, ScreenValues::ScreenHeightPx);
    Gdiplus::BitmapData data{};
    ASSERT_EQ(expected.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data), Gdiplus::Ok);
    int differing = 0;
    for (int y = 0; y < ScreenValues::ScreenHeightPx; y += 7) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) + y * data.Stride);
      for (int x = 0; x < ScreenValues::ScreenWidthPx; ++x) differing += !NearPixel(row[x], c.Pixel(x, y), 1);
    }
    expected.UnlockBits(&data);
    EXPECT_EQ(differing, 0);
  }
  for (const auto& p : {POINT{0, 0}, POINT{ScreenValues::ScreenWidthPx - 1, ScreenValues::ScreenHeightPx - 1},
                        POINT{ScreenValues::ScreenWidthPx / 3, 10}})
    EXPECT_EQ(AlphaOf(c.Pixel(p.x, p.y)), 255) << p.x << "," << p.y;

  BuildBlindStrips();
  cover.ShowTopmost();
  cover.LockEffectShow();
  EXPECT_EQ(FirstDifference(c, resting), "") << "the strips cover the whole screen with the picture";

  cover.IniEffectShow();
  EXPECT_EQ(FirstDifference(c, resting), "");
  ComputeBlindOffsets();
  BuildClearStrip();
  cover.UnlockEffectShow();
  std::vector<uint32_t> cleared(resting.size(), kResting);
  EXPECT_EQ(FirstDifference(c, cleared), "") << "the closing blinds leave black at alpha 1";
  cover.Hide();
}

namespace {

// A plain green window over the whole primary screen (not topmost), standing
// in for the desktop; gone with the object.
class GreenDesktop {
 public:
  GreenDesktop() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = brush_;
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(WS_EX_NOACTIVATE, kClass, L"", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                            GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, wc.hInstance, nullptr);
    UpdateWindow(hwnd_);
  }
  ~GreenDesktop() {
    if (hwnd_) DestroyWindow(hwnd_);
    UnregisterClassW(kClass, GetModuleHandleW(nullptr));
    DeleteObject(brush_);
  }
  GreenDesktop(const GreenDesktop&) = delete;
  GreenDesktop& operator=(const GreenDesktop&) = delete;
  static constexpr COLORREF kGreen = RGB(0, 200, 0);

 private:
  static constexpr const wchar_t* kClass = L"PadlumeTestGreenDesktop";
  HBRUSH brush_ = CreateSolidBrush(kGreen);
  HWND hwnd_ = nullptr;
};

}  // namespace

// The first frame of a lock with the blinds: the desktop still shows (not a
// black or captured frame), the cover is what lies under the pointer, and the
// opening blinds drawn over that frame end on the whole picture.
TEST_F(LockScreenTest, SeeThroughFirstFrameLeavesTheScreenAsItLooksAndTheBlindsOpenOverIt) {
  FrmBackground& cover = Cover();
  const LayeredSurface& c = cover.Surface();
  ASSERT_TRUE(c.Valid());
  cover.IniBackground();
  const std::vector<uint32_t> resting = Snapshot(c);
  cover.Hide();
  GreenDesktop desktop;
  const POINT probes[] = {{ScreenValues::ScreenWidthPx / 2, ScreenValues::ScreenHeightPx / 2},
                          {5, ScreenValues::ScreenHeightPx - 5},
                          {ScreenValues::ScreenWidthPx - 5, 5}};
  ASSERT_TRUE(e2e::WaitFor(
      [&] {
        for (const POINT& p : probes)
          if (!NearPixel(e2e::ScreenPixel(p.x, p.y), GreenDesktop::kGreen, 1)) return false;
        return true;
      },
      3000))
      << "the stand-in desktop did not show";

  cover.ShowTopmost();
  cover.ShowSeeThrough();
  EXPECT_EQ(FirstDifference(c, std::vector<uint32_t>(resting.size(), kResting)), "") << "alpha 1 everywhere";
  for (const POINT& p : probes) {
    EXPECT_EQ(WindowFromPoint(p), cover.hwnd()) << "the cover is not under " << p.x << "," << p.y;
    // Held for a few frames: a push that shows anything but the desktop would land meanwhile.
    const bool changed =
        e2e::WaitFor([&] { return !NearPixel(e2e::ScreenPixel(p.x, p.y), GreenDesktop::kGreen, 1); }, 300, 20);
    EXPECT_FALSE(changed) << "the screen changed at " << p.x << "," << p.y << " under the first frame";
  }
  EXPECT_TRUE(e2e::SaveScreenshot(L"cover_see_through_first_frame.png"));

  BuildBlindStrips();
  cover.LockEffectShow(true);
  EXPECT_EQ(FirstDifference(c, resting), "") << "the strips cover the see-through frame with the picture";
  cover.Hide();
}

TEST_F(LockScreenTest, BlindGeometryFollowsTheScreenWidth) {
  BuildBlindStrips();
  EXPECT_EQ(Blinds::BlindSteps, BlindStepCount(ScreenValues::ScreenWidthPx));
  ASSERT_EQ(Blinds::BlindOffsets.size(), 11u);
  for (int i = 1; i <= 10; ++i)
    EXPECT_EQ(Blinds::BlindOffsets[i], BlindBandWidth(ScreenValues::ScreenWidthPx) * (i - 1));
  if (ScreenValues::ScreenWidthPx == 1366) {
    EXPECT_EQ(Blinds::BlindSteps, 27);
    EXPECT_EQ(Blinds::BlindOffsets[10], 1233);
  }
  // Each strip is the slice of the background at its own place, copied over what lies there.
  ASSERT_TRUE(BlindStripsReady());
  const PixelBlock* picture = ScreenBackgroundPixels();
  ASSERT_NE(picture, nullptr);
  const int w = ScreenValues::ScreenWidthPx, h = ScreenValues::ScreenHeightPx;
  auto& surface = const_cast<LayeredSurface&>(Cover().Surface());
  ASSERT_TRUE(surface.Valid());
  constexpr uint32_t kUnder = 0xFF123456;
  for (int i = 1; i <= 10; ++i) {
    for (int s : {0, Blinds::BlindSteps / 2, Blinds::BlindSteps}) {
      const int x = Blinds::BlindOffsets[i] + 5 * s;
      surface.Fill(kUnder);
      DrawBlindStrip(surface, i, s, x, 0);
      for (int y : {0, h / 2, h - 1}) {
        for (int column = std::max(0, x - 1); column <= x + 5 && column < w; ++column) {
          const uint32_t expected = column < x || column >= x + 5 ? kUnder : picture->Pixels[y * w + column];
          ASSERT_EQ(surface.Pixel(column, y), expected) << "band " << i << " step " << s << " at " << column << "," << y;
        }
      }
    }
  }
  Cover().IniBackground();
}

TEST_F(LockScreenTest, StripCacheIsBuiltOncePerBackgroundPicture) {
  BuildBlindStrips();
  const int builds = Blinds::BlindStripBuilds;
  BuildBlindStrips();
  BuildBlindStrips();
  EXPECT_EQ(Blinds::BlindStripBuilds, builds) << "same picture: nothing rebuilt";

  // A new picture, even one that lands at the freed picture's address, rebuilds the strips.
  ReleaseImageSlot(kSlotBackground);
  auto picture = MakeTestPicture(ScreenValues::ScreenWidthPx, ScreenValues::ScreenHeightPx, 7);
  PrepareImage(ScreenValues::ScreenWidthPx, ScreenValues::ScreenHeightPx, picture.get(), kSlotBackground, true);
  BuildBlindStrips();
  EXPECT_EQ(Blinds::BlindStripBuilds, builds + 1);
  BuildBlindStrips();
  EXPECT_EQ(Blinds::BlindStripBuilds, builds + 1);

  // Freed strips (after the unlock) are set up again when asked.
  FreeBlindStrips();
  EXPECT_FALSE(BlindStripsReady());
  BuildBlindStrips();
  EXPECT_EQ(Blinds::BlindStripBuilds, builds + 2);
  EXPECT_TRUE(BlindStripsReady());
}

// ---- grid size change ---------------------------------------------------

TEST_F(LockScreenTest, ResettingTheGridRebuildsThePanelSetsTheDefaultPatternAndTellsTheUser) {
  struct Shown {
    std::wstring text, caption;
    UINT flags;
  };
  std::vector<Shown> shown;
  MessageSink previous = SetMessageSink([&](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
    shown.push_back({text, caption, flags});
    return IDOK;
  });
  Config.GridSize = 2;
  ResetPatternGrid();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"由于重设了解锁点阵，解锁模式将被设置为默认解");
  EXPECT_EQ(shown[0].caption, L"Ovix PC Lock");
  EXPECT_EQ(shown[0].flags, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(PatternGrid::Grid.GridDim, 5);
  EXPECT_EQ(PatternGrid::Grid.PanelSize, 390);
  ConfigRecord expected;
  expected.GridSize = 2;
  SetDefaultPattern(expected);
  EXPECT_EQ(Config.Pattern, expected.Pattern);

  // The resting picture shows the 390-pixel panel with 25 dots.
  Pattern().PatternNormal();
  const ShownPicture c{Pattern()};
  const uint32_t dot = Over(0xAAFFFFFF, Over(0xCC000000, kResting));
  EXPECT_TRUE(
      NearPixel(c.Pixel(PatternGrid::Grid.LockDots[25].CenterX, PatternGrid::Grid.LockDots[25].CenterY), dot, 2));
  EXPECT_TRUE(NearPixel(c.Pixel(PatternGrid::Grid.LockDots[0].Left + 389, PatternGrid::Grid.LockDots[0].Top + 200),
                        Over(0xCC000000, kResting), 1));

  Config.GridSize = 0;
  ResetPatternGrid();
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(PatternGrid::Grid.PanelSize, 242);
  Pattern().PatternNormal();
  EXPECT_EQ(c.Pixel(PatternGrid::Grid.LockDots[0].Left + 300, PatternGrid::Grid.LockDots[0].Top + 200), kResting)
      << "old panel gone";
  SetMessageSink(previous);
}

// ---- hardening --------------------------------------------------------------

TEST_F(LockScreenTest, BothWindowsRefuseToCloseAndHaveNoTaskbarButton) {
  for (HWND w : {Pattern().hwnd(), Cover().hwnd()}) {
    SendMessageW(w, WM_CLOSE, 0, 0);
    SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(w));
    const LONG ex = GetWindowLongW(w, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_FALSE(ex & WS_EX_APPWINDOW);
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, ScreenValues::ScreenWidthPx);
    EXPECT_EQ(r.bottom, ScreenValues::ScreenHeightPx);
  }
}

// ---- clock ----------------------------------------------------------------

TEST_F(LockScreenTest, ClockLinesComeFromTheSystemClockAndRedrawOnlyOnChange) {
  FrmPattern& form = Pattern();
  form.Timer2_Timer();
  SYSTEMTIME st;
  GetLocalTime(&st);
  const std::wstring hour = std::to_wstring(st.wHour) + L":";
  EXPECT_EQ(form.TimeText.compare(0, hour.size(), hour), 0) << form.TimeText.size();
  EXPECT_NE(form.TimeText.find(L"  "), std::wstring::npos);
  const std::wstring year = std::to_wstring(st.wYear) + L"年, " + std::to_wstring(st.wMonth) + L"月 ";
  EXPECT_EQ(form.DateText.compare(0, year.size(), year), 0);
  EXPECT_NE(form.DateText.find(L"星期"), std::wstring::npos);
  EXPECT_EQ(form.ShownTimeText, form.TimeText);

  // While faded out, nothing is redrawn and the shown lines stay.
  LockState.LockWindowHidden = true;
  form.ShownTimeText = L"x";
  form.Timer2_Timer();
  EXPECT_EQ(form.ShownTimeText, L"x");
  LockState.LockWindowHidden = false;
  form.Timer2_Timer();
  EXPECT_EQ(form.ShownTimeText, form.TimeText);
}
