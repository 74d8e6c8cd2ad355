// The pictures, the alarm sound and the icons carried in the program file
// (this test program links the same resource script as Padlume.exe).
#include <windows.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "resources/resource.h"

namespace {

const WORD kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

struct Bytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

Bytes LoadCustom(const wchar_t* name, WORD language) {
  HRSRC res = FindResourceExW(nullptr, L"CUSTOM", name, language);
  if (!res) return {};
  HGLOBAL mem = LoadResource(nullptr, res);
  if (!mem) return {};
  return {static_cast<const uint8_t*>(LockResource(mem)), SizeofResource(nullptr, res)};
}

uint32_t Be16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t Be32(const uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }
uint32_t Le16(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

struct PictureHeader {
  bool ok = false;
  uint32_t width = 0, height = 0;
  int channels = 0;  // colour components (JPEG) or samples per pixel (PNG)
};

// Size and component count from the first start-of-frame segment.
PictureHeader ReadJpegHeader(Bytes b) {
  PictureHeader h;
  if (b.size < 4 || b.data[0] != 0xFF || b.data[1] != 0xD8) return h;
  size_t i = 2;
  while (i + 4 <= b.size) {
    if (b.data[i] != 0xFF) return h;
    const uint8_t marker = b.data[i + 1];
    const uint32_t length = Be16(b.data + i + 2);
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (i + 10 > b.size) return h;
      h.height = Be16(b.data + i + 5);
      h.width = Be16(b.data + i + 7);
      h.channels = b.data[i + 9];
      h.ok = true;
      return h;
    }
    i += 2 + length;
  }
  return h;
}

PictureHeader ReadPngHeader(Bytes b) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PictureHeader h;
  if (b.size < 33 || !std::equal(kSignature, kSignature + 8, b.data)) return h;
  if (std::string(reinterpret_cast<const char*>(b.data + 12), 4) != "IHDR") return h;
  h.width = Be32(b.data + 16);
  h.height = Be32(b.data + 20);
  const uint8_t depth = b.data[24], colourType = b.data[25];
  if (depth != 8) return h;
  h.channels = colourType == 6 ? 4 : colourType == 2 ? 3 : colourType == 4 ? 2 : 1;
  h.ok = true;
  return h;
}

struct WaveInfo {
  bool ok = false;
  uint32_t format = 0, channels = 0, rate = 0, byteRate = 0, blockAlign = 0, bits = 0;
  std::vector<uint8_t> samples;
};

WaveInfo ReadWave(Bytes b) {
  WaveInfo w;
  if (b.size < 12 || std::string(reinterpret_cast<const char*>(b.data), 4) != "RIFF" ||
      std::string(reinterpret_cast<const char*>(b.data + 8), 4) != "WAVE" || Le32(b.data + 4) + 8 != b.size)
    return w;
  bool haveFormat = false, haveData = false;
  size_t i = 12;
  while (i + 8 <= b.size) {
    const std::string id(reinterpret_cast<const char*>(b.data + i), 4);
    const uint32_t length = Le32(b.data + i + 4);
    const uint8_t* body = b.data + i + 8;
    if (i + 8 + length > b.size) return w;
    if (id == "fmt " && length >= 16) {
      w.format = Le16(body);
      w.channels = Le16(body + 2);
      w.rate = Le32(body + 4);
      w.byteRate = Le32(body + 8);
      w.blockAlign = Le16(body + 12);
      w.bits = Le16(body + 14);
      haveFormat = true;
    } else if (id == "data") {
      w.samples.assign(body, body + length);
      haveData = true;
    }
    i += 8 + length + (length & 1);
  }
  w.ok = haveFormat && haveData;
  return w;
}

class GdiPlusSession {
 public:
  GdiPlusSession() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
  }
  ~GdiPlusSession() { Gdiplus::GdiplusShutdown(token_); }

 private:
  ULONG_PTR token_ = 0;
};

std::unique_ptr<Gdiplus::Bitmap> Decode(Bytes b) {
  IStream* stream = SHCreateMemStream(b.data, static_cast<UINT>(b.size));
  if (!stream) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream));
  stream->Release();
  if (bitmap && bitmap->GetLastStatus() != Gdiplus::Ok) bitmap.reset();
  return bitmap;
}

}  // namespace

struct PictureCase {
  const wchar_t* name;
  bool png;  // else JPEG
  uint32_t width, height;
  int channels;
};

const PictureCase kPictures[] = {
    {L"BACKGROUND", false, 1920, 1440, 3},
    {L"ALARMRED", true, 235, 256, 4},
    {L"ALARMBLUE", true, 235, 256, 4},
};

TEST(Resources, PicturesAreChineseCustomResourcesOfTheRightFormatAndSize) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(testing::Message() << "resource " << std::string(c.name, c.name + wcslen(c.name)));
    const Bytes b = LoadCustom(c.name, kChinesePrc);
    ASSERT_NE(b.data, nullptr);
    const PictureHeader h = c.png ? ReadPngHeader(b) : ReadJpegHeader(b);
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.width, c.width);
    EXPECT_EQ(h.height, c.height);
    EXPECT_EQ(h.channels, c.channels);
  }
  // The built-in background is a real photograph-sized picture, not a stub.
  const size_t backgroundBytes = LoadCustom(L"BACKGROUND", kChinesePrc).size;
  EXPECT_GT(backgroundBytes, 200000u);
  EXPECT_LT(backgroundBytes, 330000u);
}

TEST(Resources, PicturesDecodeWithGdiPlusAndTheLampsHaveATransparentBackground) {
  GdiPlusSession gdiplus;
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(testing::Message() << "resource " << std::string(c.name, c.name + wcslen(c.name)));
    auto bitmap = Decode(LoadCustom(c.name, kChinesePrc));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetWidth(), c.width);
    EXPECT_EQ(bitmap->GetHeight(), c.height);
    if (!c.png) continue;
    EXPECT_TRUE(Gdiplus::IsAlphaPixelFormat(bitmap->GetPixelFormat()));
    Gdiplus::Color corner, lamp;
    bitmap->GetPixel(0, 0, &corner);
    bitmap->GetPixel(c.width / 2, c.height / 2, &lamp);
    EXPECT_EQ(corner.GetA(), 0);
    EXPECT_EQ(lamp.GetA(), 255);
    // the red lamp is red and the blue one blue where it glows
    const bool red = std::wstring(c.name) == L"ALARMRED";
    Gdiplus::Color glass;
    bitmap->GetPixel(145, 165, &glass);  // on the dome, beside the bright bulb
    if (red) {
      EXPECT_GT(glass.GetR(), glass.GetB() + 100);
    } else {
      EXPECT_GT(glass.GetB(), glass.GetR() + 100);
    }
  }
}

TEST(Resources, AlarmSoundIsMonoEightBitPcmThatLoopsWithoutAJump) {
  const Bytes b = LoadCustom(L"ALARM", kChinesePrc);
  ASSERT_NE(b.data, nullptr);
  const WaveInfo w = ReadWave(b);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.format, 1u);  // PCM
  EXPECT_EQ(w.channels, 1u);
  EXPECT_EQ(w.bits, 8u);
  EXPECT_EQ(w.rate, 11025u);
  EXPECT_EQ(w.blockAlign, 1u);
  EXPECT_EQ(w.byteRate, 11025u);
  const double seconds = double(w.samples.size()) / w.rate;
  EXPECT_GT(seconds, 0.9);
  EXPECT_LT(seconds, 1.1);
  ASSERT_GT(w.samples.size(), 2u);
  // Played in a loop, the step from the last sample back to the first is no
  // larger than any step inside the sound: no click at the seam.
  int largestStep = 0;
  for (size_t i = 1; i < w.samples.size(); ++i)
    largestStep = std::max(largestStep, std::abs(int(w.samples[i]) - int(w.samples[i - 1])));
  EXPECT_LE(std::abs(int(w.samples.front()) - int(w.samples.back())), largestStep);
  // and it is a sound, not silence
  const auto [lo, hi] = std::minmax_element(w.samples.begin(), w.samples.end());
  EXPECT_GT(int(*hi) - int(*lo), 150);
}

namespace {

// Widths of the images in an icon group (0 in the directory means 256).
std::set<int> IconGroupSizes(LPCWSTR id) {
  std::set<int> sizes;
  HRSRC res = FindResourceExW(nullptr, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, id, kChinesePrc);
  if (!res) return sizes;
  const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, res)));
  const size_t size = SizeofResource(nullptr, res);
  if (!p || size < 6) return sizes;
  const uint32_t count = Le16(p + 4);
  for (uint32_t i = 0; i < count && 6 + 14 * (i + 1) <= size; ++i) {
    const uint8_t* entry = p + 6 + 14 * i;
    const int width = entry[0] ? entry[0] : 256;
    if (entry[1] == entry[0] && Le16(entry + 6) == 32) sizes.insert(width);  // square, 32 bits with alpha
  }
  return sizes;
}

}  // namespace

// Every size Windows asks for: the small and the large icon at 100 % to
// 250 % scaling and Explorer's views for the program icon; the notification
// area's small icon at 100 % to 200 % for the two tray icons.
TEST(Resources, IconGroupsHoldEverySizeWindowsAsksFor) {
  const struct {
    int id;
    std::set<int> sizes;
  } groups[] = {
      {1, {16, 20, 24, 32, 40, 48, 64, 128, 256}},
      {IDI_TRAY_NORMAL, {16, 20, 24, 32}},
      {IDI_TRAY_OFF, {16, 20, 24, 32}},
  };
  for (const auto& group : groups) {
    SCOPED_TRACE(testing::Message() << "icon group " << group.id);
    EXPECT_EQ(IconGroupSizes(MAKEINTRESOURCEW(group.id)), group.sizes);
    // Each size loads as an icon of exactly that size.
    for (int size : group.sizes) {
      HICON icon = static_cast<HICON>(
          LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(group.id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
      ASSERT_NE(icon, nullptr) << size;
      ICONINFO info{};
      ASSERT_TRUE(GetIconInfo(icon, &info)) << size;
      BITMAP bm{};
      GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
      if (info.hbmColor) DeleteObject(info.hbmColor);
      if (info.hbmMask) DeleteObject(info.hbmMask);
      DestroyIcon(icon);
      EXPECT_EQ(bm.bmWidth, size);
      EXPECT_EQ(bm.bmHeight, size);
    }
  }
}
