/*
 * Draws the pictures the lock screen reuses and keeps them for later copying. RenderToSlot renders
 * the rounded pattern panel and the dot rings into an anti-aliased ARGB bitmap and stores it in an
 * image slot. For the cover effect, the code keeps a clear strip and a table
 * BlindStrips[band][step] of column strips. Each strip is read once from the background picture as
 * premultiplied pixels. CopyStrip then copies a strip onto a LayeredSurface, clipped to it.
 * BuildBlindStrips must run before DrawBlindStrip; until then the table is empty and nothing is
 * drawn.
 */
#include "lockscreen/ModDraw.h"

#include <algorithm>
#include <cstring>

#include "core/ImageCache.h"
#include "core/LayeredSurface.h"
#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "lockscreen/rules/EffectGeometry.h"
#include "lockscreen/rules/GridModel.h"
#include "session/FrmBackground.h"

std::vector<int32_t> BlindOffsets(kBlindBands + 1, 0);
int32_t BlindSteps = 0;
std::vector<std::vector<StripPixels>> BlindStrips;
StripPixels ClearStrip;
// Holds the background slot's generation that the strips came from; 0 never counts as a match, so
// with 0 the next call always builds.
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
  // With an empty size, nothing is stored and the slot keeps what it had.
  if (width <= 0 || height <= 0) return;
  Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return;
  {
    // The Graphics lives in its own scope so that it is destroyed, and its drawing finished,
    // before the bitmap is stored.
    Gdiplus::Graphics graphics(static_cast<Gdiplus::Image*>(&bitmap));
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    draw(&graphics);
  }
  StoreImage(bitmap, slot, asImage, PatternGraphics);
}

void CreateRingBitmap(Gdiplus::ARGB outline, int width, int height, int slot, bool small, bool asImage) {
  RenderToSlot(width, height, slot, asImage, [&](Gdiplus::Graphics* g) {
    if (small) {
      // The inner disc is centred by DrawDotRing: a small ring has offset (36 - 24) / 2 = 6, a
      // large one (52 - 34) / 2 = 9.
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
  // Each quarter disc sits in its own corner: 180° is the top-left corner, 270° the top-right,
  // 360° the bottom-right and 90° the bottom-left.
  graphics->FillPie(&body, X + Width - 51, Y + Height - 51, 51, 51, 360.0f, 90.0f);
  graphics->FillPie(&body, X + Width - 51, Y - 1, 51, 51, 270.0f, 90.0f);
  graphics->FillPie(&body, X - 1, Y + Height - 51, 51, 51, 90.0f, 90.0f);

  // The body in three rectangles, copied rather than blended so that the
  // seams with the corners do not darken.
  graphics->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
  graphics->SetSmoothingMode(Gdiplus::SmoothingModeDefault);
  // For a 300-pixel panel, the middle rectangle covers x 25..275 at full height, and the side
  // rectangles cover x 0..25 and 275..300 over y 25..275, leaving the corners to the pies.
  graphics->FillRectangle(&body, X + 25, Y, Width - 50, Height);
  graphics->FillRectangle(&body, X, Y + 25, 25, Height - 50);
  graphics->FillRectangle(&body, X + Width - 25, Y + 25, 25, Height - 50);
  // Blending and anti-aliasing are turned back on for the dots, which must be smooth over the
  // body.
  graphics->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
  graphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);

  // Dots are numbered from 1 to DotCount; each is a 34-pixel disc at its layout's offset inside
  // the panel.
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
  // Rounds half to even, so an odd difference such as 5 gives 2.5, which rounds to 2.
  const int offset = RoundHalfEven((Outer - Inner) / 2.0);
  // The shade goes first, then the white disc, then the outline on top at the outer size.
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
  // The layout is computed again for the current screen, because the panel's size and dot offsets
  // depend on GridSize; the panel picture is then rebuilt at the new PanelSize.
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
  // The cached image and the pixel copy are both emptied first, so a failed bitmap leaves neither
  // behind.
  ImageCache.Cached[kSlotClearStrip].reset();
  ClearStrip = StripPixels{};
  Gdiplus::Bitmap bitmap(kBlindStripWidth, ScreenHeightPx, PixelFormat32bppARGB);
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return;
  {
    Gdiplus::Graphics graphics(static_cast<Gdiplus::Image*>(&bitmap));
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.Clear(Gdiplus::Color(kClearStrip));
  }
  StoreImage(bitmap, kSlotClearStrip, false, CoverGraphics);
  ClearStrip.Width = kBlindStripWidth;
  ClearStrip.Height = ScreenHeightPx;
  // The pixel copy holds the same colour, premultiplied, for CopyStrip's direct copies.
  ClearStrip.Pixels.assign(static_cast<std::size_t>(kBlindStripWidth) * ScreenHeightPx, Premultiply(kClearStrip));
}

void BuildBlindStrips() {
  const uint32_t generation = ImageCache.Generation[kSlotBackground];
  const bool built = !BlindStrips.empty();
  // The rebuild is skipped only when a table exists and it was built from this same, nonzero
  // generation.
  if (built && BlindSourceImage != 0 && BlindSourceImage == generation) return;
  if (built) FreeBlindStrips();

  BlindSourceImage = generation;
  BlindSteps = BlindStepCount(ScreenWidthPx);
  BlindStrips.clear();
  // The table has kBlindBands + 1 bands of BlindSteps + 1 empty strips; band 0 is never filled
  // because the loop below starts at 1.
  BlindStrips.resize(kBlindBands + 1);
  for (auto& band : BlindStrips) band.resize(static_cast<std::size_t>(BlindSteps) + 1);
  ComputeBlindOffsets();
  ++BlindStripBuilds;

  // The background is already scaled to the screen, so each strip is a plain
  // 1:1 copy of its columns; read them once, premultiplied.
  auto* source = static_cast<Gdiplus::Bitmap*>(ImageCache.Images[kSlotBackground].get());
  // With no background picture, the table keeps its shape with empty strips, and DrawBlindStrip
  // draws nothing from it.
  if (!source || ScreenHeightPx <= 0) return;
  const int width = static_cast<int>(source->GetWidth());
  // Rows below the picture's bottom, or below the screen, stay at the zeroed transparent pixels.
  const int height = std::min(static_cast<int>(source->GetHeight()), ScreenHeightPx);
  Gdiplus::Rect all(0, 0, width, height);
  Gdiplus::BitmapData data{};
  // Locking as PARGB gives premultiplied pixels, ready for the layered surface without any
  // conversion.
  if (source->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) return;
  const auto* base = static_cast<const uint8_t*>(data.Scan0);
  for (int s = 0; s <= BlindSteps; ++s) {
    for (int i = 1; i <= kBlindBands; ++i) {
      StripPixels& strip = BlindStrips[i][s];
      strip.Width = kBlindStripWidth;
      strip.Height = ScreenHeightPx;
      // Columns past the picture's right edge stay transparent.
      strip.Pixels.assign(static_cast<std::size_t>(kBlindStripWidth) * ScreenHeightPx, 0);
      // With strips 5 wide, a band offset of 100 and step 3 give left = 115; if the picture were
      // 117 wide, only 2 columns would be copied.
      const int left = BlindOffsets[i] + kBlindStripWidth * s;
      const int columns = std::min(kBlindStripWidth, width - left);
      if (columns <= 0) continue;
      for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * data.Stride);
        std::memcpy(&strip.Pixels[static_cast<std::size_t>(y) * kBlindStripWidth], row + left,
                    static_cast<std::size_t>(columns) * 4);
      }
    }
  }
  source->UnlockBits(&data);
}

void FreeBlindStrips() {
  // The table keeps its shape; BuildBlindStrips rebuilds it when it is asked again.
  BlindStrips.clear();
}

void CopyStrip(LayeredSurface& surface, const StripPixels& strip, int x, int y) {
  if (!strip || !surface.Valid()) return;
  // Clipping works in surface coordinates: for x = -3 and a strip 5 wide, it copies surface
  // columns 0..2 from strip column 3.
  const int left = std::max(x, 0), right = std::min(x + strip.Width, surface.Width());
  const int top = std::max(y, 0), bottom = std::min(y + strip.Height, surface.Height());
  if (right <= left || bottom <= top) return;
  const std::size_t bytes = static_cast<std::size_t>(right - left) * 4;
  for (int row = top; row < bottom; ++row) {
    const uint32_t* from = &strip.Pixels[static_cast<std::size_t>(row - y) * strip.Width + (left - x)];
    // The pixels replace what the surface held; nothing is blended.
    std::memcpy(surface.Row(row) + left, from, bytes);
  }
}

void DrawBlindStrip(LayeredSurface& surface, int band, int step, int x, int y) {
  // A band or step outside the table is ignored.
  if (band < 0 || band >= static_cast<int>(BlindStrips.size())) return;
  const auto& strips = BlindStrips[band];
  if (step < 0 || step >= static_cast<int>(strips.size())) return;
  CopyStrip(surface, strips[step], x, y);
}

void DrawClearStrip(LayeredSurface& surface, int x, int y) { CopyStrip(surface, ClearStrip, x, y); }
