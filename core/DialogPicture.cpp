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
  // The picture inside a clear border of one pixel: scaled up, its rim
  // blends into the border instead of being cut at the picture's edge.
  const INT w = static_cast<INT>(image->GetWidth()), h = static_cast<INT>(image->GetHeight());
  Gdiplus::Bitmap framed(w + 2, h + 2, PixelFormat32bppPARGB);
  {
    Gdiplus::Graphics copy(&framed);
    copy.Clear(Gdiplus::Color(0, 0, 0, 0));
    copy.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    copy.DrawImage(image, 1, 1, w, h);
  }
  const int left = ScaleForDpi(x, dpi), top = ScaleForDpi(y, dpi);
  const float right = static_cast<float>(ScaleForDpi(x + width, dpi));
  const float bottom = static_cast<float>(ScaleForDpi(y + height, dpi));
  // One source pixel at this scale, on each side.
  const float borderX = (right - left) / static_cast<float>(w), borderY = (bottom - top) / static_cast<float>(h);
  const Gdiplus::RectF target(left - borderX, top - borderY, right - left + 2 * borderX, bottom - top + 2 * borderY);
  // In the surface's pixels, without its design-pixel transform.
  Gdiplus::Matrix transform;
  graphics->GetTransform(&transform);
  graphics->ResetTransform();
  graphics->DrawImage(&framed, target, 0, 0, static_cast<Gdiplus::REAL>(w + 2), static_cast<Gdiplus::REAL>(h + 2),
                      Gdiplus::UnitPixel);
  graphics->SetTransform(&transform);
}
