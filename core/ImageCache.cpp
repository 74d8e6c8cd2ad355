#include "core/ImageCache.h"

#include <objidl.h>

#include <vector>

#include "core/ConfigFile.h"
#include "core/Dpi.h"
#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "core/ModDraw.h"
#include "lockscreen/rules/EffectGeometry.h"
#include "lockscreen/rules/GridModel.h"

ULONG_PTR Drawing::GdipToken = 0;
int32_t ScreenValues::ScreenWidthPx = 0, ScreenValues::ScreenHeightPx = 0;
std::wstring ScreenValues::AlertText;
std::array<int32_t, 33> ScreenValues::FadeAlpha{};
const std::array<const wchar_t*, 6> ResourceNames{L"BACKGROUND", L"", L"", L"", L"ALARMRED", L"ALARMBLUE"};
ImageCacheTable ImageCache;
Gdiplus::Graphics* Drawing::PatternGraphics = nullptr;

namespace {

const wchar_t* const kCustomType = L"CUSTOM";

// The raw bytes of a "CUSTOM" resource of the running program; empty when missing.
std::vector<uint8_t> ResourceBytes(const wchar_t* name) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, name, kCustomType);
  if (!info) return {};
  HGLOBAL handle = LoadResource(module, info);
  const DWORD size = SizeofResource(module, info);
  const auto* data = handle ? static_cast<const uint8_t*>(LockResource(handle)) : nullptr;
  if (!data || size == 0) return {};
  return std::vector<uint8_t>(data, data + size);
}

// Text field cut at its first NUL and padded with blanks again, as the record keeps it.
std::wstring CutAtNul(const std::wstring& field, std::size_t length) {
  const auto nul = field.find(L'\0');
  return FixedText(nul == std::wstring::npos ? field : field.substr(0, nul), length);
}

std::unique_ptr<Gdiplus::Bitmap> LoadBackgroundPicture(const std::wstring& path) {
  if (!path.empty() && FileExists(path)) {
    auto picture = std::make_unique<Gdiplus::Bitmap>(path.c_str());
    if (picture->GetLastStatus() != Gdiplus::Ok) return nullptr;
    return picture;
  }
  return LoadResourcePicture(ResourceNames[kSlotBackground]);
}

}  // namespace

void StartGdiPlus() {
  Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, background thread on
  if (Gdiplus::GdiplusStartup(&Drawing::GdipToken, &input, nullptr) != Gdiplus::Ok) {
    Drawing::GdipToken = 0;
    ShowMessage(L"Load GDI+ Error!", L"Lumaro Desktop Error", MB_ICONERROR);
    ExitProcess(1);
  }
}

void StopGdiPlus() {
  if (Drawing::GdipToken != 0) {
    Gdiplus::GdiplusShutdown(Drawing::GdipToken);
    Drawing::GdipToken = 0;
  }
}

void InitScreenMetrics() {
  ScreenValues::ScreenWidthPx = GetSystemMetrics(SM_CXSCREEN);
  ScreenValues::ScreenHeightPx = GetSystemMetrics(SM_CYSCREEN);

  Config.AlertWord = CutAtNul(Config.AlertWord, kAlertWordLength);
  ScreenValues::AlertText = TrimNull(Config.AlertWord);

  ScreenValues::FadeAlpha = ComputeFadeAlphaTable();
  // The lock window is laid out at the primary monitor's DPI (the screen's size is in real pixels).
  const uint32_t dpi = PrimaryMonitorDpi();
  ComputeAlarmPicturePlace(PatternGrid::Grid, ScreenValues::ScreenWidthPx, ScreenValues::ScreenHeightPx, dpi);
  ComputeGridLayout(PatternGrid::Grid, Config.GridSize, ScreenValues::ScreenWidthPx, ScreenValues::ScreenHeightPx, dpi);
}

std::unique_ptr<Gdiplus::Bitmap> LoadResourcePicture(const wchar_t* resourceName) {
  const std::vector<uint8_t> bytes = ResourceBytes(resourceName);
  if (bytes.empty()) return nullptr;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!memory) return nullptr;
  void* target = GlobalLock(memory);
  if (!target) {
    GlobalFree(memory);
    return nullptr;
  }
  memcpy(target, bytes.data(), bytes.size());
  GlobalUnlock(memory);
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream)) || !stream) {
    GlobalFree(memory);
    return nullptr;
  }
  // The picture keeps its own reference to the stream for as long as it needs it.
  auto picture = std::make_unique<Gdiplus::Bitmap>(stream);
  stream->Release();
  if (picture->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return picture;
}

void StoreImage(Gdiplus::Bitmap& picture, int slot, bool asImage, Gdiplus::Graphics* target) {
  if (slot < 0 || slot >= kImageSlots) return;
  ++ImageCache.Generation[slot];
  if (asImage) {
    std::unique_ptr<Gdiplus::Image> copy(static_cast<Gdiplus::Image&>(picture).Clone());
    if (copy && copy->GetLastStatus() != Gdiplus::Ok) copy.reset();
    ImageCache.Images[slot] = std::move(copy);
  } else {
    std::unique_ptr<Gdiplus::CachedBitmap> cached;
    if (target) {
      cached = std::make_unique<Gdiplus::CachedBitmap>(&picture, target);
      if (cached->GetLastStatus() != Gdiplus::Ok) cached.reset();
    }
    ImageCache.Cached[slot] = std::move(cached);
  }
}

namespace {

// `source` stretched into a new width x height ARGB bitmap; null when it could not be made.
std::unique_ptr<Gdiplus::Bitmap> Stretched(int width, int height, Gdiplus::Image* source) {
  if (!source || width <= 0 || height <= 0) return nullptr;
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
  if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
  Gdiplus::Graphics graphics(static_cast<Gdiplus::Image*>(bitmap.get()));
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  // Without mirrored edges the bicubic filter blends the outermost pixels
  // with transparency, which leaves a faint frame around a stretched picture.
  Gdiplus::ImageAttributes edges;
  edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  graphics.DrawImage(source, Gdiplus::Rect(0, 0, width, height), 0, 0, static_cast<INT>(source->GetWidth()),
                     static_cast<INT>(source->GetHeight()), Gdiplus::UnitPixel, &edges);
  return bitmap;
}

}  // namespace

void PrepareImage(int width, int height, Gdiplus::Image* source, int slot, bool asImage, Gdiplus::Graphics* target) {
  auto bitmap = Stretched(width, height, source);
  if (bitmap) StoreImage(*bitmap, slot, asImage, target ? target : Drawing::PatternGraphics);
}

void LoadImages() {
  ReloadBackground(kSlotBackground);
  LoadPatternImages();
}

void LoadPatternImages() {
  LoadLockScreenImages();
  LoadDialogImages();
}

void LoadLockScreenPictures() {
  ReleaseLockScreenImages();
  LoadLockScreenImages();
}

void LoadLockScreenImages() {
  // The panel and the rings are drawn at their size (sharp at every DPI); the
  // alarm pictures are scaled from their resources with the bicubic filter
  // (at 96 DPI they are drawn at their own size).
  if (!ImageCache.Cached[kSlotPanel])
    CreatePanelBitmap(PatternGrid::Grid.PanelSize, PatternGrid::Grid.PanelSize, kSlotPanel, false);
  const int ring = LockRingPictureSize(PatternGrid::Grid.Dpi);
  if (!ImageCache.Cached[kSlotBlueRing]) CreateBlueRingBitmap(ring, ring, kSlotBlueRing, false, false);
  if (!ImageCache.Cached[kSlotRedRing]) CreateRedRingBitmap(ring, ring, kSlotRedRing, false, false);
  for (int slot : {kSlotAlarmRed, kSlotAlarmBlue}) {
    if (ImageCache.Cached[slot]) continue;
    auto picture = LoadResourcePicture(ResourceNames[slot]);
    if (picture)
      PrepareImage(AlarmPictureWidth(PatternGrid::Grid.Dpi), AlarmPictureHeight(PatternGrid::Grid.Dpi), picture.get(),
                   slot, false);
  }
}

void ReleaseLockScreenImages() {
  for (int slot : {kSlotPanel, kSlotBlueRing, kSlotRedRing, kSlotAlarmRed, kSlotAlarmBlue}) ReleaseImageSlot(slot);
}

void LoadDialogImages() {
  CreateBlueRingBitmap(37, 37, kSlotSmallBlueRing, true, true);
  CreateRedRingBitmap(37, 37, kSlotSmallRedRing, true, true);
}

void ReloadBackground(int slot) {
  if (slot < 0 || slot >= kImageSlots) return;
  StoreBackground(
      slot, MakeBackgroundPicture(BackgroundPicturePath(), ScreenValues::ScreenWidthPx, ScreenValues::ScreenHeightPx));
}

std::wstring BackgroundPicturePath() {
  Config.BackgroundImage = CutAtNul(Config.BackgroundImage, kBackgroundImageLength);
  return TrimNull(Config.BackgroundImage);
}

std::unique_ptr<Gdiplus::Bitmap> MakeBackgroundPicture(const std::wstring& path, int width, int height) {
  auto picture = LoadBackgroundPicture(path);
  return picture ? Stretched(width, height, picture.get()) : nullptr;
}

void StoreBackground(int slot, std::unique_ptr<Gdiplus::Bitmap> picture) {
  if (slot < 0 || slot >= kImageSlots) return;
  // An unreadable user picture leaves the slot empty: the cover shows black.
  if (picture || ImageCache.Images[slot]) ++ImageCache.Generation[slot];
  ImageCache.Images[slot] = std::move(picture);
}

void ReleaseImageSlot(int slot) {
  if (slot < 0 || slot >= kImageSlots) return;
  if (ImageCache.Images[slot] || ImageCache.Cached[slot]) ++ImageCache.Generation[slot];
  ImageCache.Images[slot].reset();
  ImageCache.Cached[slot].reset();
}

void ReleaseImages() {
  for (int slot = 0; slot < kImageSlots; ++slot) ReleaseImageSlot(slot);
}

void DrawImageSlot(Gdiplus::Graphics* graphics, int slot, int plane, int x, int y, int width, int height) {
  if (!graphics || slot < 0 || slot >= kImageSlots) return;
  if (plane == -1) {
    if (Gdiplus::Image* image = ImageCache.Images[slot].get()) graphics->DrawImage(image, x, y, width, height);
  } else if (plane == 0) {
    if (Gdiplus::Image* image = ImageCache.Images[slot].get())
      graphics->DrawImage(image, x, y, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
  } else if (plane == 1) {
    if (Gdiplus::CachedBitmap* cached = ImageCache.Cached[slot].get()) graphics->DrawCachedBitmap(cached, x, y);
  }
}

void ClearGraphics(Gdiplus::Graphics* graphics, Gdiplus::ARGB color) {
  if (graphics) graphics->Clear(Gdiplus::Color(color));
}
