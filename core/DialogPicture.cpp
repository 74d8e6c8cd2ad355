#include "core/DialogPicture.h"

#include "core/ImageCache.h"
#include "core/rules/DpiScale.h"

void DrawSlotAtDpi(Gdiplus::Graphics* graphics, int slot, int x, int y, int width, int height, uint32_t dpi) {
  if (dpi == 0 || dpi == kDesignDpi) {
    DrawImageSlot(graphics, slot, -1, x, y, width, height);
    return;
  }
  if (!graphics || slot < 0 || slot >= kImageSlots) return;
  Gdiplus::Image* image = ImageCache.Images[slot].get();
  if (!image) return;
  const int left = ScaleForDpi(x, dpi), top = ScaleForDpi(y, dpi);
  const Gdiplus::Rect target(left, top, ScaleForDpi(x + width, dpi) - left, ScaleForDpi(y + height, dpi) - top);
  Gdiplus::ImageAttributes rim;
  rim.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  // In the surface's pixels, without its design-pixel transform.
  Gdiplus::Matrix transform;
  graphics->GetTransform(&transform);
  graphics->ResetTransform();
  graphics->DrawImage(image, target, 0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()),
                      Gdiplus::UnitPixel, &rim);
  graphics->SetTransform(&transform);
}
