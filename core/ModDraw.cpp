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
PixelBlock Blinds::ClearStrip;
uint32_t Blinds::BlindSourceImage = 0;
int Blinds::BlindStripBuilds = 0;

namespace {
bool blindStripsReady = false;
}  // namespace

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
      // The lock window's ring, at the size of its dots.
      DrawDotRing(block, outline, LockRingSize(PatternGrid::Grid.Dpi), LockDotSize(PatternGrid::Grid.Dpi));
    }
  });
}

}  // namespace

void CreatePanelBitmap(int Width, int Height, int Slot, bool AsImage) {
  RenderToSlot(Width, Height, Slot, AsImage, [&](PixelBlock& block) { DrawPatternPanel(block, 0, 0, Width, Height); });
}

void DrawPatternPanel(PixelBlock& target, int X, int Y, int Width, int Height) {
  // The body: three rectangles and four quarter discs of 2 * corner + 1
  // pixels (centres corner + 0.5 pixels in from the corners' outer edges; at
  // 96 DPI 51 and 25.5) for the rounded corners. Each pixel is covered once,
  // so the seams between them stay even.
  const int corner = LockPanelCorner(PatternGrid::Grid.Dpi);
  const float radius = static_cast<float>(corner) + 0.5f, inner = radius - 1.0f;
  const float outerX = static_cast<float>(Width) - radius, outerY = static_cast<float>(Height) - radius;
  for (int y = std::max(0, Y); y < std::min(target.Height, Y + Height); ++y) {
    for (int x = std::max(0, X); x < std::min(target.Width, X + Width); ++x) {
      const int u = x - X, v = y - Y;
      const bool left = u < corner, right = u >= Width - corner, top = v < corner, bottom = v >= Height - corner;
      float coverage = 1.0f;
      if ((left || right) && (top || bottom))
        coverage = DiscCoverage(u, v, left ? inner : outerX, top ? inner : outerY, radius);
      Blend(target.At(x, y), kPanelBody, coverage);
    }
  }
  for (int k = 1; k <= PatternGrid::Grid.DotCount(); ++k) {
    const DotLayout& d = PatternGrid::Grid.LockDots[k];
    FillDisc(target, static_cast<float>(X + d.PanelX), static_cast<float>(Y + d.PanelY), static_cast<float>(d.Size),
             kPanelDot);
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
  ComputeGridLayout(PatternGrid::Grid, Config.GridSize, ScreenValues::ScreenWidthPx, ScreenValues::ScreenHeightPx,
                    PatternGrid::Grid.Dpi);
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
  if (blindStripsReady && Blinds::BlindSourceImage != 0 && Blinds::BlindSourceImage == generation) return;
  Blinds::BlindSourceImage = generation;
  Blinds::BlindSteps = BlindStepCount(ScreenValues::ScreenWidthPx);
  ComputeBlindOffsets();
  // The pixels of a plain bitmap are taken over now, not at the first frame.
  ScreenBackgroundPixels();
  blindStripsReady = true;
  ++Blinds::BlindStripBuilds;
}

void FreeBlindStrips() { blindStripsReady = false; }

bool BlindStripsReady() { return blindStripsReady; }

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
  if (!blindStripsReady || band < 1 || band > kBlindBands || step < 0 || step > Blinds::BlindSteps ||
      !surface.Valid()) {
    return;
  }
  const PixelBlock* picture = ScreenBackgroundPixels();
  const int from = Blinds::BlindOffsets[band] + kBlindStripWidth * step;
  const int left = std::max(x, 0), right = std::min(x + kBlindStripWidth, surface.Width());
  const int top = std::max(y, 0), bottom = std::min(y + ScreenValues::ScreenHeightPx, surface.Height());
  if (right <= left || bottom <= top) return;
  for (int row = top; row < bottom; ++row) {
    uint32_t* to = surface.Row(row);
    const int pictureRow = row - y;
    for (int column = left; column < right; ++column) {
      const int source = from + (column - x);
      to[column] = picture && source < picture->Width && pictureRow < picture->Height
                       ? picture->Pixels[static_cast<std::size_t>(pictureRow) * picture->Width + source]
                       : 0u;
    }
  }
}

void DrawClearStrip(LayeredSurface& surface, int x, int y) { CopyStrip(surface, Blinds::ClearStrip, x, y); }
