#pragma once
// Pictures drawn once and reused: the pattern panel, the rings, the clear
// strip and the blind strips of the lock effects.
#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <vector>

extern std::vector<int32_t> BlindOffsets;  // indices 0..10; 1..10 are the band left edges
extern int32_t BlindSteps;                 // ScreenWidthPx / 50, rounded half to even

void CreatePanelBitmap(int Width, int Height, int Slot, bool AsImage);
void DrawPatternPanel(Gdiplus::Graphics* graphics, int X, int Y, int Width, int Height);
void CreateRedRingBitmap(int Width, int Height, int Slot, bool Small, bool AsImage);
void CreateBlueRingBitmap(int Width, int Height, int Slot, bool Small, bool AsImage);
void DrawDotRing(Gdiplus::Graphics* graphics, Gdiplus::ARGB OutlineColor, int Outer, int Inner);

// After a change of GridSize: layout, default pattern, panel picture, message.
void ResetPatternGrid();

void ComputeBlindOffsets();
void BuildClearStrip();
void BuildBlindStrips();  // rebuilds only when the background picture changed
void FreeBlindStrips();
// Draws strip (band, step) of the blind cache on the cover surface at (x, y).
void DrawBlindStrip(Gdiplus::Graphics* graphics, int band, int step, int x, int y);
