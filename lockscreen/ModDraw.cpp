#include "lockscreen/ModDraw.h"

#include "core/ImageCache.h"
#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "lockscreen/rules/EffectGeometry.h"
#include "lockscreen/rules/GridModel.h"
#include "session/FrmBackground.h"

std::vector<int32_t> BlindOffsets(kBlindBands + 1, 0);
int32_t BlindSteps = 0;
std::vector<std::vector<std::unique_ptr<Gdiplus::CachedBitmap>>> BlindStrips;
uint32_t BlindSourceImage = 0;
int BlindStripBuilds = 0;

namespace {

constexpr Gdiplus::ARGB kPanelBody = 0xCC000000;
constexpr Gdiplus::ARGB kPanelDot = 0xAAFFFFFF;
constexpr Gdiplus::ARGB kRingShade = 0x77000000;
constexpr Gdiplus::ARGB kRingDisc = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kClearStrip = 0x01000000;

// Off-screen rendering shared by the panel and the rings: an ARGB bitmap with
// anti-aliased drawing, kept as an image or a cached bitmap for the pattern window.
template <typename Draw>
void RenderToSlot(int width, int height, int slot, bool asImage, Draw draw) {
  if (width <= 0 || height <= 0) return;
  Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return;
  {
    Gdiplus::Graphics graphics(static_cast<Gdiplus::Image*>(&bitmap));
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    draw(&graphics);
  }
  StoreImage(bitmap, slot, asImage, PatternGraphics);
}

void CreateRingBitmap(Gdiplus::ARGB outline, int width, int height, int slot, bool small, bool asImage) {
  RenderToSlot(width, height, slot, asImage, [&](Gdiplus::Graphics* g) {
    if (small) {
      DrawDotRing(g, outline, 36, 24);
    } else {
      DrawDotRing(g, outline, 52, 34);
    }
  });
}

}  // namespace

void CreatePanelBitmap(int Width, int Height, int Slot, bool AsImage) {
  RenderToSlot(Width, Height, Slot, AsImage, [&](Gdiplus::Graphics* g) { DrawPatternPanel(g, 0, 0, Width, Height); });
}

void DrawPatternPanel(Gdiplus::Graphics* graphics, int X, int Y, int Width, int Height) {
  if (!graphics) return;
  Gdiplus::SolidBrush body{Gdiplus::Color(kPanelBody)};
  Gdiplus::SolidBrush dot{Gdiplus::Color(kPanelDot)};

  // Rounded corners: quarter discs of 51 pixels.
  graphics->FillPie(&body, X - 1, Y - 1, 51, 51, 180.0f, 90.0f);
  graphics->FillPie(&body, X + Width - 51, Y + Height - 51, 51, 51, 360.0f, 90.0f);
  graphics->FillPie(&body, X + Width - 51, Y - 1, 51, 51, 270.0f, 90.0f);
  graphics->FillPie(&body, X - 1, Y + Height - 51, 51, 51, 90.0f, 90.0f);

  // The body in three rectangles, copied rather than blended so that the
  // seams with the corners do not darken.
  graphics->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
  graphics->SetSmoothingMode(Gdiplus::SmoothingModeDefault);
  graphics->FillRectangle(&body, X + 25, Y, Width - 50, Height);
  graphics->FillRectangle(&body, X, Y + 25, 25, Height - 50);
  graphics->FillRectangle(&body, X + Width - 25, Y + 25, 25, Height - 50);
  graphics->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
  graphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);

  for (int k = 1; k <= Grid.DotCount(); ++k) {
    const DotLayout& d = Grid.LockDots[k];
    graphics->FillEllipse(&dot, X + d.PanelX, Y + d.PanelY, 34, 34);
  }
}

void DrawDotRing(Gdiplus::Graphics* graphics, Gdiplus::ARGB OutlineColor, int Outer, int Inner) {
  if (!graphics) return;
  Gdiplus::SolidBrush shade{Gdiplus::Color(kRingShade)};
  Gdiplus::SolidBrush disc{Gdiplus::Color(kRingDisc)};
  Gdiplus::Pen pen(Gdiplus::Color(OutlineColor), 1.0f);
  pen.SetAlignment(Gdiplus::PenAlignmentCenter);
  const int offset = RoundHalfEven((Outer - Inner) / 2.0);
  graphics->FillEllipse(&shade, 0, 0, Outer, Outer);
  graphics->FillEllipse(&disc, offset, offset, Inner, Inner);
  graphics->DrawEllipse(&pen, 0, 0, Outer, Outer);
}

void CreateRedRingBitmap(int Width, int Height, int Slot, bool Small, bool AsImage) {
  CreateRingBitmap(kRedOutline, Width, Height, Slot, Small, AsImage);
}

void CreateBlueRingBitmap(int Width, int Height, int Slot, bool Small, bool AsImage) {
  CreateRingBitmap(kBlueOutline, Width, Height, Slot, Small, AsImage);
}

void ResetPatternGrid() {
  ComputeGridLayout(Grid, Config.GridSize, ScreenWidthPx, ScreenHeightPx);
  SetDefaultPattern(Config);
  ReleaseImageSlot(kSlotPanel);
  CreatePanelBitmap(Grid.PanelSize, Grid.PanelSize, kSlotPanel, false);
  ShowMessage(L"由于重设了解锁点阵，解锁模式将被设置为默认解", kAppTitle, MB_ICONINFORMATION);
}

void ComputeBlindOffsets() {
  const auto table = ComputeBlindOffsetTable(ScreenWidthPx);
  BlindOffsets.assign(table.begin(), table.end());
}

void BuildClearStrip() {
  ImageCache.Cached[kSlotClearStrip].reset();
  Gdiplus::Bitmap bitmap(kBlindStripWidth, ScreenHeightPx, PixelFormat32bppARGB);
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return;
  {
    Gdiplus::Graphics graphics(static_cast<Gdiplus::Image*>(&bitmap));
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.Clear(Gdiplus::Color(kClearStrip));
  }
  StoreImage(bitmap, kSlotClearStrip, false, CoverGraphics);
}

void BuildBlindStrips() {
  Gdiplus::Image* source = ImageCache.Images[kSlotBackground].get();
  const uint32_t generation = ImageCache.Generation[kSlotBackground];
  const bool built = !BlindStrips.empty();
  if (built && BlindSourceImage != 0 && BlindSourceImage == generation) return;
  if (built) FreeBlindStrips();

  // Generation 0 would read as "never built"; slot 0 has been filled at least once when a picture is there.
  BlindSourceImage = generation;
  BlindSteps = BlindStepCount(ScreenWidthPx);
  BlindStrips.clear();
  BlindStrips.resize(kBlindBands + 1);
  for (auto& band : BlindStrips) band.resize(static_cast<std::size_t>(BlindSteps) + 1);
  ComputeBlindOffsets();
  ++BlindStripBuilds;
  if (!source || ScreenHeightPx <= 0) return;

  Gdiplus::Bitmap work(kBlindStripWidth, ScreenHeightPx, PixelFormat32bppARGB);
  if (work.GetLastStatus() != Gdiplus::Ok) return;
  Gdiplus::Graphics graphics(static_cast<Gdiplus::Image*>(&work));
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  for (int s = 0; s <= BlindSteps; ++s) {
    for (int i = 1; i <= kBlindBands; ++i) {
      graphics.DrawImage(source, Gdiplus::Rect(0, 0, kBlindStripWidth, ScreenHeightPx),
                         BlindOffsets[i] + kBlindStripWidth * s, 0, kBlindStripWidth, ScreenHeightPx,
                         Gdiplus::UnitPixel);
      if (CoverGraphics) {
        auto strip = std::make_unique<Gdiplus::CachedBitmap>(&work, CoverGraphics);
        if (strip->GetLastStatus() == Gdiplus::Ok) BlindStrips[i][s] = std::move(strip);
      }
      graphics.Clear(Gdiplus::Color(0x00FFFFFF));
    }
  }
}

void FreeBlindStrips() {
  // The table keeps its shape; BuildBlindStrips rebuilds it when it is asked again.
  BlindStrips.clear();
}

void DrawBlindStrip(Gdiplus::Graphics* graphics, int band, int step, int x, int y) {
  if (!graphics || band < 0 || band >= static_cast<int>(BlindStrips.size())) return;
  const auto& strips = BlindStrips[band];
  if (step < 0 || step >= static_cast<int>(strips.size()) || !strips[step]) return;
  graphics->DrawCachedBitmap(strips[step].get(), x, y);
}
