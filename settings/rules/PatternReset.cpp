/*
 * Decides whether a newly drawn pattern may become the unlock pattern, copies it into the record's
 * Pattern, and encodes the pattern picture as a 24-bit bitmap file. NewPatternAccepted counts dots
 * through PatternDots and is checked before StoreNewPattern is called. EncodeBmp24 fills both
 * headers with little-endian helpers, then writes the top-down pixel rows in bottom-up order.
 */
#include "settings/rules/PatternReset.h"

#include "core/rules/TextRules.h"
#include "lockscreen/rules/GridModel.h"

bool NewPatternAccepted(const std::vector<int32_t>& newPattern, int dotCount) {
  return static_cast<int>(PatternDots(newPattern, dotCount).size()) >= kMinNewPatternDots;
}

// Element 0 always stays 0. Copying stops at dotCount or at kPatternLength - 1, whichever is
// smaller, and positions past the end of newPattern are written as 0.
void StoreNewPattern(ConfigRecord& record, const std::vector<int32_t>& newPattern, int dotCount) {
  record.Pattern.fill(0);
  for (int i = 1; i <= dotCount && static_cast<std::size_t>(i) < kPatternLength; ++i) {
    record.Pattern[static_cast<std::size_t>(i)] =
        static_cast<std::size_t>(i) < newPattern.size() ? newPattern[static_cast<std::size_t>(i)] : 0;
  }
}

namespace {
// Bitmap header fields are little-endian; Put32 is two Put16 calls with the low half first.
void Put16(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  Put16(out, at, v & 0xFFFF);
  Put16(out, at + 2, v >> 16);
}
}  // namespace

std::vector<uint8_t> EncodeBmp24(int width, int height, const uint32_t* topDownPixels) {
  if (width <= 0 || height <= 0 || !topDownPixels) return {};
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  // Each row is padded up to a multiple of 4 bytes: width 321 needs 963 bytes and gets 964, while
  // width 320 needs 960 exactly.
  const std::size_t stride = (w * 3 + 3) & ~static_cast<std::size_t>(3);
  constexpr std::size_t kHeaders = 14 + 40;
  std::vector<uint8_t> out(kHeaders + stride * h, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<uint32_t>(out.size()));
  Put32(out, 10, kHeaders);  // offset of the pixels
  Put32(out, 14, 40);        // BITMAPINFOHEADER
  Put32(out, 18, static_cast<uint32_t>(width));
  Put32(out, 22, static_cast<uint32_t>(height));  // positive: bottom-up rows
  Put16(out, 26, 1);                              // planes
  Put16(out, 28, 24);                             // bits per pixel
  Put32(out, 30, 0);                              // BI_RGB
  Put32(out, 34, static_cast<uint32_t>(stride * h));
  Put32(out, 38, 3780);  // 96 dots per inch
  Put32(out, 42, 3780);
  for (std::size_t y = 0; y < h; ++y) {
    // Output row y takes input row h-1-y, so the last top-down row becomes the first row stored,
    // the bottom of the image.
    const uint32_t* row = topDownPixels + (h - 1 - y) * w;
    uint8_t* dst = out.data() + kHeaders + y * stride;
    for (std::size_t x = 0; x < w; ++x) {
      // The low byte is blue, then green and red; the top byte is dropped, and the row padding
      // keeps the vector's zeros.
      dst[3 * x] = static_cast<uint8_t>(row[x] & 0xFF);              // blue
      dst[3 * x + 1] = static_cast<uint8_t>((row[x] >> 8) & 0xFF);   // green
      dst[3 * x + 2] = static_cast<uint8_t>((row[x] >> 16) & 0xFF);  // red
    }
  }
  return out;
}
