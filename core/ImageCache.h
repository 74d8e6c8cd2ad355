#pragma once
// GDI+ start-up, the screen values, the pictures carried as "CUSTOM"
// resources, and the table of ready-to-draw pictures (ImageCache).
#include <windows.h>
#include <gdiplus.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/ModDraw.h"
#include "core/rules/PictureCacheFile.h"

// Starts GDI+; on failure shows "Load GDI+ Error!" and ends the process.
void StartGdiPlus();
// Shuts GDI+ down when it was started.
void StopGdiPlus();
namespace Drawing {
extern ULONG_PTR GdipToken;
}  // namespace Drawing

namespace ScreenValues {
extern int32_t ScreenWidthPx, ScreenHeightPx;  // primary screen, pixels
extern std::wstring AlertText;                 // Config.AlertWord, trimmed: the text the lock screen draws
extern std::array<int32_t, 33> FadeAlpha;      // i * 7.96875 rounded half to even
}  // namespace ScreenValues

// Names of the "CUSTOM" picture resources by slot: 0 background, 4 and 5 the alarm pictures.
extern const std::array<const wchar_t*, 6> ResourceNames;

// Screen values, AlertText, FadeAlpha, the alarm picture's place and the grid layout.
void InitScreenMetrics();

constexpr int kImageSlots = 21;
// Slot numbers in use.
enum ImageSlot : int {
  kSlotBackground = 0,     // plane 0: background scaled to the screen
  kSlotPanel = 1,          // plane 1: lock-window panel
  kSlotBlueRing = 2,       // plane 1: 53 x 53
  kSlotRedRing = 3,        // plane 1: 53 x 53
  kSlotAlarmRed = 4,       // plane 1: 235 x 256
  kSlotAlarmBlue = 5,      // plane 1: 235 x 256
  kSlotSmallBlueRing = 6,  // plane 0: 37 x 37
  kSlotSmallRedRing = 7,   // plane 0: 37 x 37
};

// Plane 0 holds images, plane 1 cached bitmaps (made for the surface that draws them).
struct ImageCacheTable {
  std::array<std::unique_ptr<Gdiplus::Image>, kImageSlots> Images;
  std::array<std::unique_ptr<Gdiplus::CachedBitmap>, kImageSlots> Cached;
  // Bumped whenever a slot's content is replaced or released. A freed handle's
  // address can come back for the next picture, so "has this picture changed"
  // is answered by the generation, not by the pointer.
  std::array<uint32_t, kImageSlots> Generation{};
};
extern ImageCacheTable ImageCache;

// The graphics object that plane-1 pictures of slots 1..5 are made for
// (the pattern window's surface).
namespace Drawing {
extern Gdiplus::Graphics* PatternGraphics;
}  // namespace Drawing

void LoadImages();         // slots 0..7
void LoadPatternImages();  // slots 1..7: the small pictures
// Slots 1..5 that are still empty: what only the lock screen draws (the
// panel, the rings and the alarm pictures), sized by the lock window's DPI
// (Grid.Dpi).
void LoadLockScreenImages();
// Slots 1..5 made again: after InitScreenMetrics found a new screen size or
// DPI, the pictures for the new layout.
void LoadLockScreenPictures();
void ReleaseLockScreenImages();   // slots 1..5
void LoadDialogImages();          // slots 6 and 7: the rings of the dialogs' pattern pictures
void ReloadBackground(int slot);  // rebuild the background into plane 0 of the slot
// The background picture's file from the configuration (trimmed; empty: the built-in picture).
std::wstring BackgroundPicturePath();
// The picture of `path` (empty: the built-in one) stretched to width x height,
// as ReloadBackground stores it; null when it cannot be read. Touches no
// shared state, so it may run on a worker thread.
std::unique_ptr<Gdiplus::Bitmap> MakeBackgroundPicture(const std::wstring& path, int width, int height);
// A picture that owns its premultiplied pixels (PixelBlock) with a GDI+
// bitmap (32bppPARGB) laid over the same memory: what it draws and what is
// copied from Pixels() are one picture, held once.
struct PixelPictureMemory {
  PixelBlock Block;
};
class PixelPicture : private PixelPictureMemory, public Gdiplus::Bitmap {
 public:
  explicit PixelPicture(PixelBlock block)
      : PixelPictureMemory{std::move(block)},
        Gdiplus::Bitmap(Block.Width, Block.Height, Block.Width * 4, PixelFormat32bppPARGB,
                        reinterpret_cast<BYTE*>(Block.Pixels.data())) {}
  const PixelBlock& Pixels() const { return Block; }
  // Read from, or written to, the file that keeps it between locks.
  bool Kept = false;
};
// The premultiplied pixels of the background in slot 0 at the screen's size;
// null when the slot is empty or its picture has another size. A plain
// bitmap put in the slot (tests do) is taken over into a PixelPicture here.
const PixelBlock* ScreenBackgroundPixels();

// The file that keeps the background scaled to the screen between locks (in
// the user's local application data), and what the picture of `path` at
// width x height depends on now. MakeBackgroundPicture reads the file when
// its key matches and its pixels are whole, else makes the picture and
// writes the file anew.
std::wstring BackgroundCacheFile();
PictureCacheKey BackgroundCacheKey(const std::wstring& path, int width, int height);
// The pixels kept for `key` in `file`; null when the file is missing,
// unreadable, damaged or made for another key.
std::unique_ptr<PixelPicture> ReadCachedBackground(const std::wstring& file, const PictureCacheKey& key);
// Writes the pixels for `key` beside `file` and swaps the copy in whole.
bool WriteCachedBackground(const std::wstring& file, const PictureCacheKey& key, const PixelBlock& pixels);

// Puts a picture made by MakeBackgroundPicture into plane 0 of the slot (null empties it).
void StoreBackground(int slot, std::unique_ptr<Gdiplus::Bitmap> picture);
void ReleaseImageSlot(int slot);  // both planes of one slot
void ReleaseImages();             // every slot
// Draws `source` stretched into a new width x height ARGB bitmap and stores
// a copy (asImage) or a cached bitmap for `target` (default PatternGraphics)
// in the slot.
void PrepareImage(int width, int height, Gdiplus::Image* source, int slot, bool asImage,
                  Gdiplus::Graphics* target = nullptr);
// Stores a picture in a slot: a clone in plane 0 (asImage) or a cached bitmap
// for `target` in plane 1. The previous content of that plane is released.
void StoreImage(Gdiplus::Bitmap& picture, int slot, bool asImage, Gdiplus::Graphics* target);
// plane -1: the slot's plane-0 image stretched into (x, y, width, height);
// plane 0: the plane-0 image at its own size at (x, y);
// plane 1: the cached bitmap at (x, y). Width and height are ignored for planes 0 and 1.
void DrawImageSlot(Gdiplus::Graphics* graphics, int slot, int plane, int x, int y, int width, int height);
void ClearGraphics(Gdiplus::Graphics* graphics, Gdiplus::ARGB color);
// Loads a "CUSTOM" resource as a picture (through a memory stream); null when missing.
std::unique_ptr<Gdiplus::Bitmap> LoadResourcePicture(const wchar_t* resourceName);
