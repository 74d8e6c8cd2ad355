// Placeholder: replaced by the real implementation.
#include "core/ImageCache.h"

int32_t ScreenWidthPx = 0, ScreenHeightPx = 0, TwipsPerPixelX = 15, TwipsPerPixelY = 15;
std::wstring AlertText;
std::array<int32_t, 33> FadeAlpha{};
ImageCacheTable ImageCache;
Gdiplus::Graphics* PatternGraphics = nullptr;
void StartGdiPlus() {}
void StopGdiPlus() {}
void InitScreenMetrics() {}
void LoadImages() {}
void ReloadBackground(int) {}
void ReleaseImageSlot(int) {}
void ReleaseImages() {}
void PrepareImage(int, int, Gdiplus::Image*, int, bool, Gdiplus::Graphics*) {}
void DrawImageSlot(Gdiplus::Graphics*, int, int, int, int, int, int) {}
void ClearGraphics(Gdiplus::Graphics*, Gdiplus::ARGB) {}
bool ExtractResourceToFile(const std::wstring&, const wchar_t*) { return false; }
