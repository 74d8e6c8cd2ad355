/*
 * Keeps the program's pictures in the numbered slots of ImageCache: each slot has an Image, a
 * CachedBitmap built for a drawing surface, and a Generation counter that rises whenever the
 * slot's content is replaced or released. Pictures come from the program's CUSTOM resources or the
 * user's file, and are stretched to size with a bicubic filter before StoreImage keeps them. The
 * screen-sized background goes through MakeBackgroundPicture. It first tries a pixel cache on
 * disk, keyed by the source file, the target size and the primary monitor's DPI, and it writes
 * that cache after building the picture. GDI+ must be started with StartGdiPlus before any of
 * this, and InitScreenMetrics must measure the screen before the background is made.
 */
#include "core/ImageCache.h"

#include <objidl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/ConfigFile.h"
#include "core/Dpi.h"
#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "core/ModDraw.h"
#include "lockscreen/rules/EffectGeometry.h"
#include "lockscreen/rules/GridModel.h"

// Zero means GDI+ is not running; StopGdiPlus reads it so that it shuts GDI+ down at most once.
ULONG_PTR Drawing::GdipToken = 0;
// Zero until InitScreenMetrics measures the primary screen; PrimaryScreenRect falls back to the
// system metrics while they are zero.
int32_t ScreenValues::ScreenWidthPx = 0, ScreenValues::ScreenHeightPx = 0;
std::wstring ScreenValues::AlertText;
// Filled by ComputeFadeAlphaTable in InitScreenMetrics; all zero before that.
std::array<int32_t, 33> ScreenValues::FadeAlpha{};
// Indexed by image slot: LoadBackgroundPicture and LoadLockScreenImages look up a slot's resource
// by the slot's number.
const std::array<const wchar_t*, 6> ResourceNames{L"BACKGROUND", L"", L"", L"", L"ALARMRED", L"ALARMBLUE"};
ImageCacheTable ImageCache;
// The surface PrepareImage builds cached bitmaps for when its caller gives none; while this is
// null, such a slot's cached bitmap is set to empty.
Gdiplus::Graphics* Drawing::PatternGraphics = nullptr;

namespace {

const wchar_t* const kCustomType = L"CUSTOM";

// The raw bytes of a "CUSTOM" resource of the running program; empty when missing.
std::vector<uint8_t> ResourceBytes(const wchar_t* name) {
  // The running program's own module, so only resources built into this program file are found.
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, name, kCustomType);
  if (!info) return {};
  HGLOBAL handle = LoadResource(module, info);
  const DWORD size = SizeofResource(module, info);
  const auto* data = handle ? static_cast<const uint8_t*>(LockResource(handle)) : nullptr;
  if (!data || size == 0) return {};
  // Copied into a vector so that the caller owns the bytes; the locked resource memory stays with
  // the module.
  return std::vector<uint8_t>(data, data + size);
}

// Text field cut at its first NUL and padded with blanks again, as the record keeps it.
std::wstring CutAtNul(const std::wstring& field, std::size_t length) {
  // For example, the field L"ab\0zz" with length 6 keeps "ab", which FixedText pads back to six
  // characters.
  const auto nul = field.find(L'\0');
  return FixedText(nul == std::wstring::npos ? field : field.substr(0, nul), length);
}

std::unique_ptr<Gdiplus::Bitmap> LoadBackgroundPicture(const std::wstring& path) {
  // An empty path or one naming no existing file falls back to the built-in picture; an existing
  // file that GDI+ cannot decode gives null, not the built-in picture.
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
  // Without GDI+ nothing can be drawn, so a failed start shows an error box and ends the process
  // with exit code 1.
  if (Gdiplus::GdiplusStartup(&Drawing::GdipToken, &input, nullptr) != Gdiplus::Ok) {
    Drawing::GdipToken = 0;
    ShowMessage(L"Load GDI+ Error!", L"Lumaro Desktop Error", MB_ICONERROR);
    ExitProcess(1);
  }
}

void StopGdiPlus() {
  // A second call finds the token zero and does nothing.
  if (Drawing::GdipToken != 0) {
    Gdiplus::GdiplusShutdown(Drawing::GdipToken);
    Drawing::GdipToken = 0;
  }
}

// Until this runs the screen sizes are zero, so ReloadBackground would store no picture (Stretched
// refuses a zero size).
void InitScreenMetrics() {
  ScreenValues::ScreenWidthPx = GetSystemMetrics(SM_CXSCREEN);
  ScreenValues::ScreenHeightPx = GetSystemMetrics(SM_CYSCREEN);

  // The cut field is written back into Config, so the record no longer holds what followed the
  // NUL; the shown text is that field passed through TrimNull.
  Config.AlertWord = CutAtNul(Config.AlertWord, kAlertWordLength);
  ScreenValues::AlertText = TrimNull(Config.AlertWord);

  ScreenValues::FadeAlpha = ComputeFadeAlphaTable();
  // The lock window is laid out at the primary monitor's DPI (the screen's size is in real pixels).
  const uint32_t dpi = PrimaryMonitorDpi();
  ComputeAlarmPicturePlace(PatternGrid::Grid, ScreenValues::ScreenWidthPx, ScreenValues::ScreenHeightPx, dpi);
  ComputeGridLayout(PatternGrid::Grid, Config.GridSize, ScreenValues::ScreenWidthPx, ScreenValues::ScreenHeightPx, dpi);
}

// The bytes are copied into movable global memory because CreateStreamOnHGlobal needs an HGLOBAL.
// With TRUE, the stream frees that memory when its last reference is released.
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
    // The stream was not made, so the memory is still this function's to free.
    GlobalFree(memory);
    return nullptr;
  }
  // The picture keeps its own reference to the stream for as long as it needs it.
  auto picture = std::make_unique<Gdiplus::Bitmap>(stream);
  stream->Release();
  // A resource GDI+ cannot decode gives null.
  if (picture->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return picture;
}

// The generation rises even when the new content cannot be made, because the slot is replaced in
// any case (by null on failure). With asImage a clone goes to Images; otherwise a CachedBitmap for
// `target` goes to Cached. The member not chosen keeps whatever it held.
void StoreImage(Gdiplus::Bitmap& picture, int slot, bool asImage, Gdiplus::Graphics* target) {
  if (slot < 0 || slot >= kImageSlots) return;
  ++ImageCache.Generation[slot];
  if (asImage) {
    // Clone makes its own copy, so `picture` can be dropped after the call.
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
  // The whole source maps onto the whole target with no aspect ratio kept: a 1920x1080 picture
  // drawn into 1280x1024 is squeezed sideways more than in height.
  graphics.DrawImage(source, Gdiplus::Rect(0, 0, width, height), 0, 0, static_cast<INT>(source->GetWidth()),
                     static_cast<INT>(source->GetHeight()), Gdiplus::UnitPixel, &edges);
  return bitmap;
}

}  // namespace

// A source that cannot be stretched (null, a size of zero or below, a failed bitmap) leaves the
// slot and its generation untouched, unlike a failing StoreImage.
void PrepareImage(int width, int height, Gdiplus::Image* source, int slot, bool asImage, Gdiplus::Graphics* target) {
  auto bitmap = Stretched(width, height, source);
  if (bitmap) StoreImage(*bitmap, slot, asImage, target ? target : Drawing::PatternGraphics);
}

void LoadImages() {
  // The background first, then the lock screen's and the dialogs' pictures.
  ReloadBackground(kSlotBackground);
  LoadPatternImages();
}

void LoadPatternImages() {
  LoadLockScreenImages();
  LoadDialogImages();
}

void LoadLockScreenPictures() {
  // Without this release, LoadLockScreenImages would keep every slot that already has a cached
  // bitmap, even one made at an earlier size.
  ReleaseLockScreenImages();
  LoadLockScreenImages();
}

void LoadLockScreenImages() {
  // The panel and the rings are drawn at their size (sharp at every DPI); the
  // alarm pictures are scaled from their resources with the bicubic filter
  // (at 96 DPI they are drawn at their own size).
  if (!ImageCache.Cached[kSlotPanel])
    CreatePanelBitmap(PatternGrid::Grid.PanelSize, PatternGrid::Grid.PanelSize, kSlotPanel, false);
  // Both rings share one size, derived from the DPI that the grid was laid out at.
  const int ring = LockRingPictureSize(PatternGrid::Grid.Dpi);
  if (!ImageCache.Cached[kSlotBlueRing]) CreateBlueRingBitmap(ring, ring, kSlotBlueRing, false, false);
  if (!ImageCache.Cached[kSlotRedRing]) CreateRedRingBitmap(ring, ring, kSlotRedRing, false, false);
  for (int slot : {kSlotAlarmRed, kSlotAlarmBlue}) {
    // A second call remakes nothing that exists; an alarm resource that is missing leaves its slot
    // empty, and a later call tries again.
    if (ImageCache.Cached[slot]) continue;
    auto picture = LoadResourcePicture(ResourceNames[slot]);
    if (picture)
      PrepareImage(AlarmPictureWidth(PatternGrid::Grid.Dpi), AlarmPictureHeight(PatternGrid::Grid.Dpi), picture.get(),
                   slot, false);
  }
}

void ReleaseLockScreenImages() {
  // The dialogs' small rings and the background are not released here.
  for (int slot : {kSlotPanel, kSlotBlueRing, kSlotRedRing, kSlotAlarmRed, kSlotAlarmBlue}) ReleaseImageSlot(slot);
}

void LoadDialogImages() {
  // Made on every call, unlike the lock screen's pictures, and always at a fixed 37 by 37.
  CreateBlueRingBitmap(37, 37, kSlotSmallBlueRing, true, true);
  CreateRedRingBitmap(37, 37, kSlotSmallRedRing, true, true);
}

void ReloadBackground(int slot) {
  // An out-of-range slot does nothing; in range, the slot gets the background at the measured
  // screen size.
  if (slot < 0 || slot >= kImageSlots) return;
  StoreBackground(
      slot, MakeBackgroundPicture(BackgroundPicturePath(), ScreenValues::ScreenWidthPx, ScreenValues::ScreenHeightPx));
}

std::wstring BackgroundPicturePath() {
  // As in InitScreenMetrics, the cut field is written back into Config before its trimmed text is
  // returned.
  Config.BackgroundImage = CutAtNul(Config.BackgroundImage, kBackgroundImageLength);
  return TrimNull(Config.BackgroundImage);
}

namespace {

// A copy of the bitmap's pixels, premultiplied, as a PixelPicture; null when they cannot be read.
std::unique_ptr<PixelPicture> PixelPictureOf(Gdiplus::Bitmap& bitmap) {
  // LockBits with PixelFormat32bppPARGB makes GDI+ hand over premultiplied pixels whatever the
  // bitmap's own format is. Rows are copied one at a time because the stride can be wider than
  // width * 4 bytes.
  const int w = static_cast<int>(bitmap.GetWidth()), h = static_cast<int>(bitmap.GetHeight());
  if (w <= 0 || h <= 0) return nullptr;
  Gdiplus::Rect all(0, 0, w, h);
  Gdiplus::BitmapData data{};
  if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) return nullptr;
  PixelBlock block(w, h);
  for (int y = 0; y < h; ++y) {
    std::memcpy(&block.At(0, y), static_cast<const uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride,
                static_cast<std::size_t>(w) * 4);
  }
  bitmap.UnlockBits(&data);
  auto picture = std::make_unique<PixelPicture>(std::move(block));
  if (picture->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return picture;
}

uint64_t FileTimeValue(const FILETIME& t) {
  // Joins the two 32-bit halves into one 64-bit count, so that two write times compare as single
  // values in the cache key.
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Reads exactly `bytes` bytes; false when the file ends or the read fails first.
bool ReadWhole(HANDLE file, void* to, std::size_t bytes) {
  auto* at = static_cast<uint8_t*>(to);
  while (bytes > 0) {
    // 16u << 20 is 16 MiB per call, because ReadFile takes a DWORD count. A read of zero bytes
    // means the file ended early, which stops the loop as a failure instead of looping forever.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes, 16u << 20));
    DWORD read = 0;
    if (!ReadFile(file, at, chunk, &read, nullptr) || read == 0) return false;
    at += read;
    bytes -= read;
  }
  return true;
}

bool WriteWhole(HANDLE file, const void* from, std::size_t bytes) {
  const auto* at = static_cast<const uint8_t*>(from);
  while (bytes > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes, 16u << 20));
    DWORD written = 0;
    // A write that reports zero bytes counts as a failure, so this loop cannot run forever either.
    if (!WriteFile(file, at, chunk, &written, nullptr) || written == 0) return false;
    at += written;
    bytes -= written;
  }
  return true;
}

}  // namespace

std::wstring BackgroundCacheFile() {
  constexpr int kCsidlLocalAppData = 0x1C;
  const std::wstring local = GetSpecialFolder(kCsidlLocalAppData);
  // An empty result turns the disk cache off, because ReadCachedBackground and
  // WriteCachedBackground both refuse an empty file name.
  if (local.empty()) return std::wstring();
  const std::wstring folder = local + L"Brevane\\";
  // If the folder cannot be made, opening the cache file fails later and the picture is simply
  // built without the cache.
  if (!FileExists(folder)) CreateDirectoryW(folder.c_str(), nullptr);
  return folder + L"PadlumeBackground.cache";
}

PictureCacheKey BackgroundCacheKey(const std::wstring& path, int width, int height) {
  // The key ties a cached picture to its source by path, byte size and last-write time, and to the
  // target width, height and primary monitor DPI. A change in any of these makes
  // ReadCachedBackground miss.
  PictureCacheKey key;
  // The picture LoadBackgroundPicture reads: the user's file, or the one built into the program.
  std::wstring source;
  if (!path.empty() && FileExists(path)) {
    key.Path = path;
    source = path;
  } else {
    wchar_t self[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    // A path cut off at MAX_PATH could name another file, so a full buffer counts as failure and
    // the default key is returned.
    if (n == 0 || n >= MAX_PATH) return PictureCacheKey{};
    source = self;
    // Not a path a file can have: the built-in picture of this program file.
    key.Path = L"<built-in>" + source;
  }
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // For the built-in picture this reads the program file itself, so a rebuilt program file gives a
  // new key.
  if (!GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, &data)) return PictureCacheKey{};
  key.FileSize = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  key.FileTime = FileTimeValue(data.ftLastWriteTime);
  key.Width = width;
  key.Height = height;
  key.Dpi = PrimaryMonitorDpi();
  return key;
}

std::unique_ptr<PixelPicture> ReadCachedBackground(const std::wstring& file, const PictureCacheKey& key) {
  // For 1920x1080 the pixels take 1920 * 1080 * 4 = 8,294,400 bytes after the header. Any mismatch
  // in size, key or checksum gives null, and the caller rebuilds the picture.
  if (file.empty() || key.Width <= 0 || key.Height <= 0) return nullptr;
  UniqueKernelHandle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (handle.get() == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle.get(), &size) || size.QuadPart <= 0) return nullptr;
  const std::size_t pixelBytes = static_cast<std::size_t>(key.Width) * key.Height * 4;
  // Reads no more than MaxPictureCacheHeaderLength bytes and no more than the file holds, so a
  // short file is read whole. The decoder then reports the header's real Length.
  const std::size_t headerBytes = std::min<std::size_t>(static_cast<std::size_t>(
                                                            std::min<LONGLONG>(size.QuadPart, 1 << 20)),
                                                        MaxPictureCacheHeaderLength());
  std::vector<uint8_t> head(headerBytes);
  if (!ReadWhole(handle.get(), head.data(), head.size())) return nullptr;
  const auto header = DecodePictureCacheHeader(head.data(), head.size());
  if (!header || !(header->Key == key)) return nullptr;
  // The file's size is checked against the key's pixel count before the pixels are allocated, so a
  // cut or padded file is rejected without reading its pixels.
  if (static_cast<uint64_t>(size.QuadPart) != header->Length + static_cast<uint64_t>(pixelBytes)) return nullptr;
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(header->Length);
  // The header read may have gone past the header into the pixels, so the file position is set
  // back to the header's end.
  if (!SetFilePointerEx(handle.get(), at, nullptr, FILE_BEGIN)) return nullptr;
  PixelBlock block;
  try {
    block = PixelBlock(key.Width, key.Height);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!ReadWhole(handle.get(), block.Pixels.data(), pixelBytes)) return nullptr;
  if (PixelChecksum(block.Pixels.data(), block.Pixels.size()) != header->Checksum) return nullptr;
  auto picture = std::make_unique<PixelPicture>(std::move(block));
  if (picture->GetLastStatus() != Gdiplus::Ok) return nullptr;
  // Kept is true when the disk cache holds these pixels: they were read from it here, or written
  // by MakeBackgroundPicture.
  picture->Kept = true;
  return picture;
}

bool WriteCachedBackground(const std::wstring& file, const PictureCacheKey& key, const PixelBlock& pixels) {
  if (file.empty() || !pixels || pixels.Width != key.Width || pixels.Height != key.Height) return false;
  // Written beside the cache and moved over it only once complete, so the cache file changes only
  // by a whole replacement. On any failure the partial file is deleted and the old cache stays.
  const std::wstring beside = file + L".new";
  bool written = false;
  {
    // The handle closes at the end of this block, before the move below, because a file opened
    // without sharing cannot be moved while it is open.
    UniqueKernelHandle handle(
        CreateFileW(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle.get() == INVALID_HANDLE_VALUE) return false;  // another writer has it: it writes the same picture
    const std::vector<uint8_t> header =
        EncodePictureCacheHeader(key, PixelChecksum(pixels.Pixels.data(), pixels.Pixels.size()));
    written = WriteWhole(handle.get(), header.data(), header.size()) &&
              WriteWhole(handle.get(), pixels.Pixels.data(), pixels.Pixels.size() * 4);
  }
  if (written) written = MoveFileExW(beside.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
  if (!written) DeleteFileW(beside.c_str());
  return written;
}

std::unique_ptr<Gdiplus::Bitmap> MakeBackgroundPicture(const std::wstring& path, int width, int height) {
  const std::wstring file = BackgroundCacheFile();
  const PictureCacheKey key = BackgroundCacheKey(path, width, height);
  // On a cache miss, each large picture is freed as soon as the next one exists, so at most two
  // full-size pictures are alive at once.
  if (auto cached = ReadCachedBackground(file, key)) return cached;
  auto picture = LoadBackgroundPicture(path);
  auto stretched = picture ? Stretched(width, height, picture.get()) : nullptr;
  if (!stretched) return nullptr;
  picture.reset();
  auto pixels = PixelPictureOf(*stretched);
  // When the pixels cannot be read, the stretched bitmap is returned as it is and nothing is
  // cached.
  if (!pixels) return stretched;
  stretched.reset();
  // Only a key that was made is written; Kept records whether the write succeeded.
  if (key.Width > 0) pixels->Kept = WriteCachedBackground(file, key, pixels->Pixels());
  return pixels;
}

const PixelBlock* ScreenBackgroundPixels() {
  // Gives null unless the background slot holds a picture of exactly the measured screen size.
  Gdiplus::Image* image = ImageCache.Images[kSlotBackground].get();
  if (!image || static_cast<int>(image->GetWidth()) != ScreenValues::ScreenWidthPx ||
      static_cast<int>(image->GetHeight()) != ScreenValues::ScreenHeightPx) {
    return nullptr;
  }
  if (auto* own = dynamic_cast<PixelPicture*>(image)) return &own->Pixels();
  // A plain bitmap is converted once and replaces itself in the slot, so later calls take the
  // PixelPicture branch. The returned pointer lives only as long as the slot keeps that picture.
  auto* bitmap = dynamic_cast<Gdiplus::Bitmap*>(image);
  std::unique_ptr<PixelPicture> taken = bitmap ? PixelPictureOf(*bitmap) : nullptr;
  if (!taken) return nullptr;
  // The same picture in another form: its generation stays.
  const PixelBlock* pixels = &taken->Pixels();
  ImageCache.Images[kSlotBackground] = std::move(taken);
  return pixels;
}

void StoreBackground(int slot, std::unique_ptr<Gdiplus::Bitmap> picture) {
  if (slot < 0 || slot >= kImageSlots) return;
  // An unreadable user picture leaves the slot empty: the cover shows black.
  if (picture || ImageCache.Images[slot]) ++ImageCache.Generation[slot];
  ImageCache.Images[slot] = std::move(picture);
}

void ReleaseImageSlot(int slot) {
  if (slot < 0 || slot >= kImageSlots) return;
  // The generation rises only when the slot held something.
  if (ImageCache.Images[slot] || ImageCache.Cached[slot]) ++ImageCache.Generation[slot];
  ImageCache.Images[slot].reset();
  ImageCache.Cached[slot].reset();
}

void ReleaseImages() {
  for (int slot = 0; slot < kImageSlots; ++slot) ReleaseImageSlot(slot);
}

void DrawImageSlot(Gdiplus::Graphics* graphics, int slot, int plane, int x, int y, int width, int height) {
  // Plane -1 draws the Image stretched to width x height, plane 0 draws it at its own pixel size
  // (ignoring width and height), and plane 1 draws the cached bitmap at (x, y). Any other plane
  // draws nothing.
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
  // A null surface is ignored.
  if (graphics) graphics->Clear(Gdiplus::Color(color));
}
