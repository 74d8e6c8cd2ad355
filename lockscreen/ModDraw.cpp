// Placeholder: replaced by the real implementation.
#include "lockscreen/ModDraw.h"

std::vector<int32_t> BlindOffsets(11, 0);
int32_t BlindSteps = 0;
void CreatePanelBitmap(int, int, int, bool) {}
void DrawPatternPanel(Gdiplus::Graphics*, int, int, int, int) {}
void CreateRedRingBitmap(int, int, int, bool, bool) {}
void CreateBlueRingBitmap(int, int, int, bool, bool) {}
void DrawDotRing(Gdiplus::Graphics*, Gdiplus::ARGB, int, int) {}
void ResetPatternGrid() {}
void ComputeBlindOffsets() {}
void BuildClearStrip() {}
void BuildBlindStrips() {}
void FreeBlindStrips() {}
void DrawBlindStrip(Gdiplus::Graphics*, int, int, int, int) {}
