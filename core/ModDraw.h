#pragma once
// Pictures drawn once and reused: the pattern panel, the rings, the clear
// strip and the blind strips of the lock effects.
#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace Blinds {
extern std::vector<int32_t> BlindOffsets;  // indices 0..10; 1..10 are the band left edges
extern int32_t BlindSteps;                 // ScreenWidthPx / 50, rounded half to even
}  // namespace Blinds

class LayeredSurface;

// Memory for blocks of pixels: from 16 KB on straight from the system's
// virtual memory, so that a lock's strips are given back whole when they are
// freed after the unlock (the heap would keep hundreds of freed blocks of a
// strip's size for itself); smaller blocks from the heap.
template <class T>
struct PixelAllocator {
  using value_type = T;
  static constexpr std::size_t kDirectBytes = 16 * 1024;
  PixelAllocator() = default;
  template <class U>
  PixelAllocator(const PixelAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n * sizeof(T) < kDirectBytes) return std::allocator<T>().allocate(n);
    void* p = VirtualAlloc(nullptr, n * sizeof(T), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) {
    if (n * sizeof(T) < kDirectBytes) {
      std::allocator<T>().deallocate(p, n);
    } else {
      VirtualFree(p, 0, MEM_RELEASE);
    }
  }
  template <class U>
  bool operator==(const PixelAllocator<U>&) const {
    return true;
  }
  template <class U>
  bool operator!=(const PixelAllocator<U>&) const {
    return false;
  }
};

// A block of pixels: premultiplied ARGB, rows from the top. The prepared
// pictures are drawn into one, and the effect strips are kept as ones ready
// to be copied onto a layered surface. Empty when it could not be made.
struct PixelBlock {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t, PixelAllocator<uint32_t>> Pixels;
  PixelBlock() = default;
  PixelBlock(int width, int height) : Width(width), Height(height), Pixels(static_cast<std::size_t>(width) * height) {}
  explicit operator bool() const { return !Pixels.empty(); }
  uint32_t& At(int x, int y) { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// The strips of the opening blinds are slices of the background picture
// (ImageCache slot 0, already at the screen's size): strip (band, step) is
// the 5 x ScreenHeightPx piece whose left edge is at BlindOffsets[band] +
// 5 * step. The effects copy them straight from the picture's pixels into
// the cover's memory, so a frame costs a few hundred row copies and the
// strips take no memory of their own.
// The clear strip of the closing blinds (5 x ScreenHeightPx of ARGB 0x01000000).
namespace Blinds {
extern PixelBlock ClearStrip;
}  // namespace Blinds
// Generation of ImageCache slot 0 the strips were set up for; 0 before the first build.
namespace Blinds {
extern uint32_t BlindSourceImage;
}  // namespace Blinds
// How many times the strips have been set up (again only for a new picture).
namespace Blinds {
extern int BlindStripBuilds;
}  // namespace Blinds

void CreatePanelBitmap(int Width, int Height, int Slot, bool AsImage);
// The panel: a translucent dark square with corners rounded to about 25
// pixels and the grid's dots, drawn into the block at (X, Y).
void DrawPatternPanel(PixelBlock& target, int X, int Y, int Width, int Height);
void CreateRedRingBitmap(int Width, int Height, int Slot, bool Small, bool AsImage);
void CreateBlueRingBitmap(int Width, int Height, int Slot, bool Small, bool AsImage);
// One ring at the block's origin: a dark disc of diameter Outer, a white disc
// of diameter Inner in its middle and a one-pixel outline.
void DrawDotRing(PixelBlock& target, Gdiplus::ARGB OutlineColor, int Outer, int Inner);

constexpr Gdiplus::ARGB kRedOutline = 0xFFFF0000;
constexpr Gdiplus::ARGB kBlueOutline = 0xFF003FFF;

// After a change of GridSize: layout, default pattern, panel picture, message
// (owned by `owner`, the dialog where the size was chosen).
void ResetPatternGrid(HWND owner = nullptr);

void ComputeBlindOffsets();
void BuildClearStrip();
void BuildBlindStrips();  // sets the strips up again only when the background picture changed
void FreeBlindStrips();
// The strips are set up (BuildBlindStrips since the last FreeBlindStrips).
bool BlindStripsReady();
// Copies strip (band, step) of the background onto the surface at (x, y),
// replacing what is there (source copy); clipped to the surface. Columns
// past the picture's right edge, or all of them without a picture, become
// transparent.
void DrawBlindStrip(LayeredSurface& surface, int band, int step, int x, int y);
// Copies the clear strip onto the surface at (x, y) the same way.
void DrawClearStrip(LayeredSurface& surface, int x, int y);
// Copies a strip onto the surface at (x, y) (source copy), clipped to the surface.
void CopyStrip(LayeredSurface& surface, const PixelBlock& strip, int x, int y);
