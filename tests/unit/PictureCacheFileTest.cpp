// The header of the scaled-background file and the checksum of its pixels.
#include <gtest/gtest.h>

#include <vector>

#include "core/rules/PictureCacheFile.h"

namespace {

// The path has non-ASCII characters, and the size and time use bits above 32, so the header must
// keep wide text and full 64-bit values.
PictureCacheKey SampleKey() {
  PictureCacheKey key;
  key.Path = L"C:\\图片\\山.jpg";
  key.FileSize = 0x1'2345'6789ull;
  key.FileTime = 0x01DB'0000'1234'5678ull;
  key.Width = 3840;
  key.Height = 2160;
  key.Dpi = 144;
  return key;
}

}  // namespace

TEST(PictureCacheFile, HeaderReadsBackWhatWasWritten) {
  // Paths of 0, 8 and 300 characters are tried. The 16 bytes added after the header stand for
  // pixels, so Length must report where the header ends, not the buffer size.
  for (const std::wstring& path : {std::wstring(), std::wstring(L"D:\\a.png"), std::wstring(300, L'x')}) {
    PictureCacheKey key = SampleKey();
    key.Path = path;
    std::vector<uint8_t> bytes = EncodePictureCacheHeader(key, 0xFEDC'BA98'7654'3210ull);
    const std::size_t length = bytes.size();
    bytes.resize(length + 16, 0xAB);  // the pixels follow
    const auto header = DecodePictureCacheHeader(bytes.data(), bytes.size());
    ASSERT_TRUE(header) << path.size();
    EXPECT_TRUE(header->Key == key);
    EXPECT_EQ(header->Checksum, 0xFEDC'BA98'7654'3210ull);
    EXPECT_EQ(header->Length, length);
    EXPECT_LE(header->Length, MaxPictureCacheHeaderLength());
  }
}

TEST(PictureCacheFile, KeysDifferInEveryField) {
  const PictureCacheKey key = SampleKey();
  // Each change alters exactly one field, so the equality check must compare every field.
  const std::vector<void (*)(PictureCacheKey&)> changes = {
      [](PictureCacheKey& k) { k.Path += L"x"; },     [](PictureCacheKey& k) { k.FileSize += 1; },
      [](PictureCacheKey& k) { k.FileTime += 1; },    [](PictureCacheKey& k) { k.Width = 1920; },
      [](PictureCacheKey& k) { k.Height = 1080; },    [](PictureCacheKey& k) { k.Dpi = 96; },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    PictureCacheKey other = key;
    changes[i](other);
    EXPECT_FALSE(other == key) << "field " << i;
  }
}

TEST(PictureCacheFile, DamagedOrForeignHeadersAreRefused) {
  const std::vector<uint8_t> good = EncodePictureCacheHeader(SampleKey(), 1);
  // The cut cases keep the first offset bytes. From the width case, width is stored lowest byte
  // first at offset 8, so byte 15 at 0x80 sets the sign bit of height.
  struct Case {
    const char* what;
    std::size_t offset;  // byte changed (or, with cut, the length kept)
    uint8_t value;
    bool cut;
  } cases[] = {
      {"empty", 0, 0, true},
      {"cut inside the fixed part", 20, 0, true},
      {"cut inside the path", good.size() - 1, 0, true},
      {"another magic", 0, 'X', false},
      {"another version", 4, 2, false},
      {"width zero", 9, 0, false},  // 3840 = 0x0F00: its second byte
      {"negative height", 15, 0x80, false},
      {"path too long", 46, 0x7F, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    if (c.cut) {
      bytes.resize(c.offset);
    } else {
      bytes[c.offset] = c.value;
    }
    EXPECT_FALSE(DecodePictureCacheHeader(bytes.data(), bytes.size())) << c.what;
  }
  // A null pointer is refused even when a length is given.
  EXPECT_FALSE(DecodePictureCacheHeader(nullptr, 100));
}

TEST(PictureCacheFile, ChecksumFeelsAChangedOrMovedPixel) {
  std::vector<uint32_t> pixels(4096);
  // Every pixel is opaque, and i * 2654435761u gives each index a different lower 32 bits because
  // the multiplier is odd.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u);
  const uint64_t sum = PixelChecksum(pixels.data(), pixels.size());
  EXPECT_EQ(PixelChecksum(pixels.data(), pixels.size()), sum);

  std::vector<uint32_t> changed = pixels;
  changed[1234] ^= 1;
  EXPECT_NE(PixelChecksum(changed.data(), changed.size()), sum) << "one bit";
  std::vector<uint32_t> swapped = pixels;
  std::swap(swapped[10], swapped[11]);
  EXPECT_NE(PixelChecksum(swapped.data(), swapped.size()), sum) << "two pixels swapped";
  // A sum over zeros alone would not change when zeros are added, so the pixel count itself must
  // feed the checksum, both for one pixel short and for one zero more.
  EXPECT_NE(PixelChecksum(pixels.data(), pixels.size() - 1), sum) << "one pixel short";
  std::vector<uint32_t> zeros(4096, 0), more(4097, 0);
  EXPECT_NE(PixelChecksum(zeros.data(), zeros.size()), PixelChecksum(more.data(), more.size())) << "zeros added";
}
