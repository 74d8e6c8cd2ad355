#pragma once
// The drawing surface of a full-screen layered window: a 32-bit DIB section
// selected into a memory DC, a GDI+ bitmap in premultiplied ARGB laid over
// the same memory, and a graphics object drawing on that bitmap.
//
// GDI+ graphics made from the DC of a DIB drop the alpha channel under Wine,
// and the layered update wants premultiplied pixels anyway, so all drawing
// goes through the PARGB bitmap. Pixels are premultiplied ARGB (0xAARRGGBB
// with the colour channels already multiplied by alpha).
#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>

#include "core/Win32Util.h"

class LayeredSurface {
 public:
  LayeredSurface() = default;
  ~LayeredSurface() { Destroy(); }
  LayeredSurface(const LayeredSurface&) = delete;
  LayeredSurface& operator=(const LayeredSurface&) = delete;

  // A bottom-up DIB of width x height (BITMAPINFOHEADER with a positive
  // height) compatible with the window's DC. False when a step failed.
  bool Create(HWND window, int width, int height);
  void Destroy();

  int Width() const { return width_; }
  int Height() const { return height_; }
  HDC Dc() const { return dc_.get(); }
  Gdiplus::Graphics* Graphics() const { return graphics_.get(); }
  Gdiplus::Bitmap* Bitmap() const { return bitmap_.get(); }
  bool Valid() const { return bits_ != nullptr; }

  // Row y counted from the top; Width() pixels.
  uint32_t* Row(int y) const { return top_ - static_cast<std::ptrdiff_t>(y) * width_; }
  uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
  // Bytes of the whole pixel memory, and its lowest address (the bottom row).
  std::size_t ByteSize() const { return static_cast<std::size_t>(width_) * height_ * 4; }
  const uint32_t* Memory() const { return static_cast<const uint32_t*>(bits_); }
  uint32_t* Memory() { return static_cast<uint32_t*>(bits_); }

  // Writes one premultiplied value into every pixel (faster than a GDI+ Clear).
  void Fill(uint32_t premultiplied);
  // Copies the rectangle (clipped to the surface) from a buffer laid out like Memory().
  void CopyRectFrom(const uint32_t* memory, const RECT& rect);

  // UpdateLayeredWindow with per-pixel alpha and the given constant alpha;
  // with a dirty rectangle only that part of the window is refreshed
  // (UpdateLayeredWindowIndirect), the rest keeps what was pushed before.
  bool Push(HWND window, uint8_t constantAlpha, const RECT* dirty = nullptr) const;

 private:
  int width_ = 0, height_ = 0;
  UniqueMemDc dc_;
  UniqueBitmap dib_;
  HGDIOBJ oldBitmap_ = nullptr;
  void* bits_ = nullptr;
  uint32_t* top_ = nullptr;
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
  std::unique_ptr<Gdiplus::Graphics> graphics_;
};

// Premultiplied form of an ARGB colour.
uint32_t Premultiply(uint32_t argb);

// The rectangle clipped to (0, 0, width, height); empty rectangles stay empty.
RECT ClipRect(const RECT& rect, int width, int height);
