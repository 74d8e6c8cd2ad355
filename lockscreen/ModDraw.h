#pragma once
// Pictures drawn once and reused: the pattern panel, the rings, the clear
// strip and the blind strips of the lock effects.
#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <vector>

extern std::vector<int32_t> BlindOffsets;  // indices 0..10; 1..10 are the band left edges
extern int32_t BlindSteps;                 // ScreenWidthPx / 50, rounded half to even

// BlindStrips[band][step], band 0..10 (1..10 used), step 0..BlindSteps: the
// 5 x ScreenHeightPx piece of the background whose left edge is at
// BlindOffsets[band] + 5 * step, as a cached bitmap for CoverGraphics.
extern std::vector<std::vector<std::unique_ptr<Gdiplus::CachedBitmap>>> BlindStrips;
// Generation of ImageCache slot 0 the strips were built from; 0 before the first build.
extern uint32_t BlindSourceImage;
// How many times the strip cache has been built (it is rebuilt only for a new picture).
extern int BlindStripBuilds;

void CreatePanelBitmap(int Width, int Height, int Slot, bool AsImage);
void DrawPatternPanel(Gdiplus::Graphics* graphics, int X, int Y, int Width, int Height);
void CreateRedRingBitmap(int Width, int Height, int Slot, bool Small, bool AsImage);
void CreateBlueRingBitmap(int Width, int Height, int Slot, bool Small, bool AsImage);
void DrawDotRing(Gdiplus::Graphics* graphics, Gdiplus::ARGB OutlineColor, int Outer, int Inner);

constexpr Gdiplus::ARGB kRedOutline = 0xFFFF0000;
constexpr Gdiplus::ARGB kBlueOutline = 0xFF003FFF;

// After a change of GridSize: layout, default pattern, panel picture, message.
void ResetPatternGrid();

void ComputeBlindOffsets();
void BuildClearStrip();
void BuildBlindStrips();  // rebuilds only when the background picture changed
void FreeBlindStrips();
// Draws strip (band, step) of the blind cache on the cover surface at (x, y).
void DrawBlindStrip(Gdiplus::Graphics* graphics, int band, int step, int x, int y);
