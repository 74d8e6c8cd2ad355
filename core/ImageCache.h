#pragma once
// GDI+ start-up, the screen values, the pictures carried as "CUSTOM"
// resources, and the table of ready-to-draw pictures (ImageCache).
#include <windows.h>
#include <gdiplus.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// Starts GDI+; on failure shows "Load GDI+ Error!" and ends the process.
void StartGdiPlus();
void StopGdiPlus();

extern int32_t ScreenWidthPx, ScreenHeightPx;     // primary screen, pixels
extern int32_t TwipsPerPixelX, TwipsPerPixelY;
extern std::wstring AlertText;                    // Config.AlertWord, trimmed: the text the lock screen draws
extern std::array<int32_t, 33> FadeAlpha;         // i * 7.96875 rounded half to even

// Screen values, AlertText, FadeAlpha, the alarm picture's place and the grid layout.
void InitScreenMetrics();

constexpr int kImageSlots = 21;
// Slot numbers in use.
enum ImageSlot : int {
  kSlotBackground = 0,  // plane 0: background scaled to the screen
  kSlotPanel = 1,       // plane 1: lock-window panel
  kSlotBlueRing = 2,    // plane 1: 53 x 53
  kSlotRedRing = 3,     // plane 1: 53 x 53
  kSlotAlarmRed = 4,    // plane 1: 235 x 256
  kSlotAlarmBlue = 5,   // plane 1: 235 x 256
  kSlotSmallBlueRing = 6,  // plane 0: 37 x 37
  kSlotSmallRedRing = 7,   // plane 0: 37 x 37
  kSlotClearStrip = 10,    // plane 1: 5 x screen height
};

// Plane 0 holds images, plane 1 cached bitmaps (made for the surface that draws them).
struct ImageCacheTable {
  std::array<std::unique_ptr<Gdiplus::Image>, kImageSlots> Images;
  std::array<std::unique_ptr<Gdiplus::CachedBitmap>, kImageSlots> Cached;
};
extern ImageCacheTable ImageCache;

// The graphics object that plane-1 pictures of slots 1..5 are made for
// (the pattern window's surface).
extern Gdiplus::Graphics* PatternGraphics;

void LoadImages();                 // slots 0..7
void ReloadBackground(int slot);   // rebuild the background into plane 0 of the slot
void ReleaseImageSlot(int slot);   // both planes of one slot
void ReleaseImages();              // every slot
// Draws `source` stretched into a new width x height ARGB bitmap and stores
// a copy (asImage) or a cached bitmap for `target` in the slot.
void PrepareImage(int width, int height, Gdiplus::Image* source, int slot, bool asImage,
                  Gdiplus::Graphics* target = nullptr);
// plane -1: the slot's plane-0 image stretched into (x, y, width, height);
// plane 0 / 1: the cached bitmap of that plane at (x, y).
void DrawImageSlot(Gdiplus::Graphics* graphics, int slot, int plane, int x, int y, int width, int height);
void ClearGraphics(Gdiplus::Graphics* graphics, Gdiplus::ARGB color);
// Writes the raw bytes of a "CUSTOM" resource to the file. True when written.
bool ExtractResourceToFile(const std::wstring& path, const wchar_t* resourceName);
