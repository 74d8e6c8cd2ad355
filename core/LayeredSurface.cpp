/*
 * Builds the memory behind a layered window. Create selects a bottom-up 32-bit DIB into a memory
 * DC and lays a PARGB GDI+ bitmap and graphics over the same bits. Destroy undoes this in reverse
 * order, and Push gives the DC to the layered-window update.
 */
#include "core/LayeredSurface.h"

#include <algorithm>
#include <cstring>

bool LayeredSurface::Create(HWND window, int width, int height) {
  // Any earlier surface is torn down first, so a failed Create leaves nothing valid behind.
  Destroy();
  if (width <= 0 || height <= 0) return false;
  {
    WindowDc windowDc(window);
    dc_.reset(CreateCompatibleDC(windowDc.get()));
  }
  if (!dc_) return false;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // For 1920 x 1080 this is 8294400 bytes.
  info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * height * 4;
  void* bits = nullptr;
  dib_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib_ || !bits) {
    dib_.reset();
    return false;
  }
  oldBitmap_ = SelectObject(dc_.get(), dib_.get());
  bits_ = bits;
  width_ = width;
  height_ = height;
  // The last row in memory is the top row of a bottom-up DIB: for width 4 and height 3, top_ is
  // bits + 8.
  top_ = static_cast<uint32_t*>(bits_) + static_cast<std::ptrdiff_t>(height - 1) * width;

  // The top row lies last in memory: a negative stride walks the rows downwards.
  bitmap_ = std::make_unique<Gdiplus::Bitmap>(width, height, -width * 4, PixelFormat32bppPARGB,
                                              reinterpret_cast<BYTE*>(top_));
  if (bitmap_->GetLastStatus() != Gdiplus::Ok) {
    bitmap_.reset();
    // The DIB stays usable through Memory, Fill and Push; only Bitmap() and Graphics() are null.
    return true;
  }
  graphics_ = std::make_unique<Gdiplus::Graphics>(static_cast<Gdiplus::Image*>(bitmap_.get()));
  if (graphics_->GetLastStatus() != Gdiplus::Ok) graphics_.reset();
  return true;
}

void LayeredSurface::Destroy() {
  graphics_.reset();
  bitmap_.reset();
  // The original bitmap goes back into the DC before dib_ is deleted, because a bitmap still
  // selected into a DC cannot be deleted.
  if (dc_ && oldBitmap_) SelectObject(dc_.get(), oldBitmap_);
  oldBitmap_ = nullptr;
  dib_.reset();
  dc_.reset();
  bits_ = nullptr;
  top_ = nullptr;
  width_ = height_ = 0;
}

void LayeredSurface::Fill(uint32_t premultiplied) {
  if (!bits_) return;
  uint32_t* p = Memory();
  std::fill(p, p + static_cast<std::size_t>(width_) * height_, premultiplied);
}

void LayeredSurface::CopyRectFrom(const uint32_t* memory, const RECT& rect) {
  if (!bits_ || !memory) return;
  const RECT r = ClipRect(rect, width_, height_);
  if (r.right <= r.left || r.bottom <= r.top) return;
  const std::size_t bytes = static_cast<std::size_t>(r.right - r.left) * 4;
  for (int y = r.top; y < r.bottom; ++y) {
    // The row's distance from the lowest address indexes the source, so the source must share this
    // bottom-up layout.
    const std::ptrdiff_t offset = Row(y) - Memory();
    std::memcpy(Row(y) + r.left, memory + offset + r.left, bytes);
  }
}

bool LayeredSurface::Push(HWND window, uint8_t constantAlpha, const RECT* dirty) const {
  if (!dc_) return false;
  SIZE size{width_, height_};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
  if (!dirty)
    return UpdateLayeredWindow(window, nullptr, nullptr, &size, dc_.get(), &source, 0, &blend, ULW_ALPHA) != 0;
  UPDATELAYEREDWINDOWINFO info{};
  info.cbSize = sizeof(info);
  info.psize = &size;
  info.hdcSrc = dc_.get();
  info.pptSrc = &source;
  info.pblend = &blend;
  info.dwFlags = ULW_ALPHA;
  info.prcDirty = dirty;
  return UpdateLayeredWindowIndirect(window, &info) != 0;
}

uint32_t Premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  // Rounds to nearest: with a = 128 and c = 255, (32640 + 127) / 255 gives 128.
  auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (channel((argb >> 16) & 0xFF) << 16) | (channel((argb >> 8) & 0xFF) << 8) | channel(argb & 0xFF);
}

RECT ClipRect(const RECT& rect, int width, int height) {
  RECT r{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, width),
         std::min<LONG>(rect.bottom, height)};
  // A rectangle lying fully outside, for example left 50 with width 40, becomes (0, 0, 0, 0).
  if (r.right <= r.left || r.bottom <= r.top) r = RECT{0, 0, 0, 0};
  return r;
}
