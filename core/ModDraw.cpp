#include "core/ModDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ImageCache.h"
#include "core/LayeredSurface.h"
#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "lockscreen/rules/EffectGeometry.h"
#include "lockscreen/rules/GridModel.h"

std::vector<int32_t> Blinds::BlindOffsets(kBlindBands + 1, 0);
int32_t Blinds::BlindSteps = 0;
std::vector<std::vector<PixelBlock>> Blinds::BlindStrips;
PixelBlock Blinds::ClearStrip;
uint32_t Blinds::BlindSourceImage = 0;
int Blinds::BlindStripBuilds = 0;

namespace {

constexpr Gdiplus::ARGB kPanelBody = 0xCC000000;
constexpr Gdiplus::ARGB kPanelDot = 0xAAFFFFFF;
constexpr Gdiplus::ARGB kRingShade = 0x77000000;
constexpr Gdiplus::ARGB kRingDisc = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kClearStrip = 0x01000000;

// The shapes are rasterised here with smooth edges: GDI+ under Wine fills
// ellipses without anti-aliasing, which leaves the dots as jagged polygons.

// Source-over of a colour at a coverage of 0..1 onto a premultiplied pixel.
void Blend(uint32_t& pixel, Gdiplus::ARGB color, float coverage) {
  if (coverage <= 0.0f) return;
  const float a = static_cast<float>(color >> 24) / 255.0f * std::min(coverage, 1.0f);
  auto mix = [&](int shift, float source) {
    const float under = static_cast<float>((pixel >> shift) & 0xFF);
    return static_cast<uint32_t>(std::lround(source * a + under * (1.0f - a))) << shift;
  };
  pixel = mix(24, 255.0f) | mix(16, static_cast<float>((color >> 16) & 0xFF)) |
          mix(8, static_cast<float>((color >> 8) & 0xFF)) | mix(0, static_cast<float>(color & 0xFF));
}

// Share of pixel (px, py) that lies within `radius` of (cx, cy). As in GDI+,
// pixel centres lie on whole coordinates: pixel px spans px - 0.5 to px + 0.5,
// so shapes line up with the lines GDI+ draws between the dots' centres.
float DiscCoverage(int px, int py, float cx, float cy, float radius) {
  const float dx = static_cast<float>(px) - cx, dy = static_cast<float>(py) - cy;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d <= radius - 0.75f) return 1.0f;
  if (d >= radius + 0.75f) return 0.0f;
  constexpr int kSamples = 8;
  int inside = 0;
  for (int i = 0; i < kSamples; ++i) {
    for (int j = 0; j < kSamples; ++j) {
      const float sx = dx - 0.5f + (static_cast<float>(i) + 0.5f) / kSamples;
      const float sy = dy - 0.5f + (static_cast<float>(j) + 0.5f) / kSamples;
      inside += sx * sx + sy * sy <= radius * radius;
    }
  }
  return static_cast<float>(inside) / (kSamples * kSamples);
}

// Fills the ellipse inscribed in (x, y, size, size), as FillEllipse with anti-aliasing.
void FillDisc(PixelBlock& target, float x, float y, float size, Gdiplus::ARGB color) {
  const float r = size / 2.0f, cx = x + r, cy = y + r;
  const int left = std::max(0, static_cast<int>(std::floor(x - 1))),
            top = std::max(0, static_cast<int>(std::floor(y - 1)));
  const int right = std::min(target.Width, static_cast<int>(std::ceil(x + size + 1)));
  const int bottom = std::min(target.Height, static_cast<int>(std::ceil(y + size + 1)));
  for (int py = top; py < bottom; ++py)
    for (int px = left; px < right; ++px) Blend(target.At(px, py), color, DiscCoverage(px, py, cx, cy, r));
}

// Draws the ellipse inscribed in (x, y, size, size) with a pen of one pixel.
void OutlineDisc(PixelBlock& target, float x, float y, float size, Gdiplus::ARGB color) {
  const float r = size / 2.0f, cx = x + r, cy = y + r;
  const int left = std::max(0, static_cast<int>(std::floor(x - 2))),
            top = std::max(0, static_cast<int>(std::floor(y - 2)));
  const int right = std::min(target.Width, static_cast<int>(std::ceil(x + size + 2)));
  const int bottom = std::min(target.Height, static_cast<int>(std::ceil(y + size + 2)));
  for (int py = top; py < bottom; ++py)
    for (int px = left; px < right; ++px)
      Blend(target.At(px, py), color, DiscCoverage(px, py, cx, cy, r + 0.5f) - DiscCoverage(px, py, cx, cy, r - 0.5f));
}

// Off-screen rendering shared by the panel and the rings: the picture is
// drawn into a block of pixels and kept as an image or as a cached bitmap for
// the pattern window.
template <typename Draw>
void RenderToSlot(int width, int height, int slot, bool asImage, Draw draw) {
  if (width <= 0 || height <= 0) return;
  PixelBlock block(width, height);
  draw(block);
  Gdiplus::Bitmap bitmap(width, height, width * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(block.Pixels.data()));
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return;
  StoreImage(bitmap, slot, asImage, Drawing::PatternGraphics);
}

void CreateRingBitmap(Gdiplus::ARGB outline, int width, int height, int slot, bool small, bool asImage) {
  RenderToSlot(width, height, slot, asImage, [&](PixelBlock& block) {
    if (small) {
      DrawDotRing(block, outline, 36, 24);
    } else {
      DrawDotRing(block, outline, 52, 34);
    }
  });
}

}  // namespace

void CreatePanelBitmap(int Width, int Height, int Slot, bool AsImage) {
  RenderToSlot(Width, Height, Slot, AsImage, [&](PixelBlock& block) { DrawPatternPanel(block, 0, 0, Width, Height); });
}

void DrawPatternPanel(PixelBlock& target, int X, int Y, int Width, int Height) {
  // The body: three rectangles and four quarter discs of 51 pixels (centres
  // 25.5 pixels in from the corners' outer edges) for the rounded corners.
  // Each pixel is covered once, so the seams between them stay even.
  const float inner = 24.5f, outerX = static_cast<float>(Width) - 25.5f, outerY = static_cast<float>(Height) - 25.5f;
  for (int y = std::max(0, Y); y < std::min(target.Height, Y + Height); ++y) {
    for (int x = std::max(0, X); x < std::min(target.Width, X + Width); ++x) {
      const int u = x - X, v = y - Y;
      const bool left = u < 25, right = u >= Width - 25, top = v < 25, bottom = v >= Height - 25;
      float coverage = 1.0f;
      if ((left || right) && (top || bottom))
        coverage = DiscCoverage(u, v, left ? inner : outerX, top ? inner : outerY, 25.5f);
      Blend(target.At(x, y), kPanelBody, coverage);
    }
  }
  for (int k = 1; k <= PatternGrid::Grid.DotCount(); ++k) {
    const DotLayout& d = PatternGrid::Grid.LockDots[k];
    FillDisc(target, static_cast<float>(X + d.PanelX), static_cast<float>(Y + d.PanelY), 34.0f, kPanelDot);
  }
}

void DrawDotRing(PixelBlock& target, Gdiplus::ARGB OutlineColor, int Outer, int Inner) {
  const int offset = RoundHalfEven((Outer - Inner) / 2.0);
  FillDisc(target, 0.0f, 0.0f, static_cast<float>(Outer), kRingShade);
  FillDisc(target, static_cast<float>(offset), static_cast<float>(offset), static_cast<float>(Inner), kRingDisc);
  OutlineDisc(target, 0.0f, 0.0f, static_cast<float>(Outer), OutlineColor);
}

void CreateRedRingBitmap(int Width, int Height, int Slot, bool Small, bool AsImage) {
  CreateRingBitmap(kRedOutline, Width, Height, Slot, Small, AsImage);
}

void CreateBlueRingBitmap(int Width, int Height, int Slot, bool Small, bool AsImage) {
  CreateRingBitmap(kBlueOutline, Width, Height, Slot, Small, AsImage);
}

void ResetPatternGrid(HWND owner) {
  ComputeGridLayout(PatternGrid::Grid, Config.GridSize, ScreenValues::ScreenWidthPx, ScreenValues::ScreenHeightPx);
  SetDefaultPattern(Config);
  ReleaseImageSlot(kSlotPanel);
  CreatePanelBitmap(PatternGrid::Grid.PanelSize, PatternGrid::Grid.PanelSize, kSlotPanel, false);
  ShowMessage(owner, L"由于重设了解锁点阵，解锁模式将被设置为默认解", kAppTitle, MB_ICONINFORMATION);
}

void ComputeBlindOffsets() {
  const auto table = ComputeBlindOffsetTable(ScreenValues::ScreenWidthPx);
  Blinds::BlindOffsets.assign(table.begin(), table.end());
}

void BuildClearStrip() {
  Blinds::ClearStrip = PixelBlock{};
  Blinds::ClearStrip.Width = kBlindStripWidth;
  Blinds::ClearStrip.Height = ScreenValues::ScreenHeightPx;
  Blinds::ClearStrip.Pixels.assign(static_cast<std::size_t>(kBlindStripWidth) * ScreenValues::ScreenHeightPx,
                                   Premultiply(kClearStrip));
}

void BuildBlindStrips() {
  const uint32_t generation = ImageCache.Generation[kSlotBackground];
  const bool built = !Blinds::BlindStrips.empty();
  if (built && Blinds::BlindSourceImage != 0 && Blinds::BlindSourceImage == generation) return;
  if (built) FreeBlindStrips();

  Blinds::BlindSourceImage = generation;
  Blinds::BlindSteps = BlindStepCount(ScreenValues::ScreenWidthPx);
  Blinds::BlindStrips.clear();
  Blinds::BlindStrips.resize(kBlindBands + 1);
  for (auto& band : Blinds::BlindStrips) band.resize(static_cast<std::size_t>(Blinds::BlindSteps) + 1);
  ComputeBlindOffsets();
  ++Blinds::BlindStripBuilds;

  // The background is already scaled to the screen, so each strip is a plain
  // 1:1 copy of its columns; read them once, premultiplied.
  auto* source = static_cast<Gdiplus::Bitmap*>(ImageCache.Images[kSlotBackground].get());
  if (!source || ScreenValues::ScreenHeightPx <= 0) return;
  const int width = static_cast<int>(source->GetWidth());
  const int height = std::min(static_cast<int>(source->GetHeight()), ScreenValues::ScreenHeightPx);
  Gdiplus::Rect all(0, 0, width, height);
  Gdiplus::BitmapData data{};
  if (source->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) return;
  const auto* base = static_cast<const uint8_t*>(data.Scan0);
  for (int s = 0; s <= Blinds::BlindSteps; ++s) {
    for (int i = 1; i <= kBlindBands; ++i) {
      PixelBlock& strip = Blinds::BlindStrips[i][s];
      strip.Width = kBlindStripWidth;
      strip.Height = ScreenValues::ScreenHeightPx;
      // Columns past the picture's right edge stay transparent.
      strip.Pixels.assign(static_cast<std::size_t>(kBlindStripWidth) * ScreenValues::ScreenHeightPx, 0);
      const int left = Blinds::BlindOffsets[i] + kBlindStripWidth * s;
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
  Blinds::BlindStrips.clear();
}

void CopyStrip(LayeredSurface& surface, const PixelBlock& strip, int x, int y) {
  if (!strip || !surface.Valid()) return;
  const int left = std::max(x, 0), right = std::min(x + strip.Width, surface.Width());
  const int top = std::max(y, 0), bottom = std::min(y + strip.Height, surface.Height());
  if (right <= left || bottom <= top) return;
  const std::size_t bytes = static_cast<std::size_t>(right - left) * 4;
  for (int row = top; row < bottom; ++row) {
    const uint32_t* from = &strip.Pixels[static_cast<std::size_t>(row - y) * strip.Width + (left - x)];
    std::memcpy(surface.Row(row) + left, from, bytes);
  }
}

void DrawBlindStrip(LayeredSurface& surface, int band, int step, int x, int y) {
  if (band < 0 || band >= static_cast<int>(Blinds::BlindStrips.size())) return;
  const auto& strips = Blinds::BlindStrips[band];
  if (step < 0 || step >= static_cast<int>(strips.size())) return;
  CopyStrip(surface, strips[step], x, y);
}

void DrawClearStrip(LayeredSurface& surface, int x, int y) { CopyStrip(surface, Blinds::ClearStrip, x, y); }
