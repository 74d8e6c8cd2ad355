/*
 * Checks the rules for setting a new pattern: it needs at least four dots on every grid, storing
 * it writes the plain dot list over the record's whole Pattern field, and reading a stored list
 * back skips zeros and dots outside the grid before joining neighbours into lines. It also checks
 * the header and the bottom-up, padded rows that EncodeBmp24 writes. Patterns go in the drawn
 * layout that Drawn builds, with element 0 unused and the dots starting at element 1.
 */
#include "settings/rules/PatternReset.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "lockscreen/rules/GridModel.h"

namespace {
// The array is zero-filled and holds at least dotCount + 1 elements even when fewer dots are
// given. For example, Drawn(9, {1, 2}) is {0, 1, 2, 0, 0, 0, 0, 0, 0, 0}.
std::vector<int32_t> Drawn(int dotCount, std::vector<int32_t> dots) {
  std::vector<int32_t> p(std::max(static_cast<std::size_t>(dotCount), dots.size()) + 1, 0);
  for (std::size_t i = 0; i < dots.size(); ++i) p[i + 1] = dots[i];
  return p;
}
// Reads four bytes as a little-endian 32-bit value. Only the top byte is cast before its 24-bit
// shift, so a byte of 0x80 or more cannot land in an int's sign bit.
uint32_t Le32(const std::vector<uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
}  // namespace

TEST(NewPatternAccepted, AtLeastFourDotsOnEveryGrid) {
  const struct {
    const char* name;
    int dotCount;
    std::vector<int32_t> dots;
    bool accepted;
  } cases[] = {
      {"nothing", 9, {}, false},
      {"dot 5 on 3x3", 9, {5}, false},
      {"dot 12 on 5x5", 25, {12}, false},
      {"two dots", 9, {4, 1}, false},
      {"three dots on 3x3", 9, {1, 2, 3}, false},
      {"three dots on 4x4", 16, {16, 11, 6}, false},
      {"three dots on 5x5", 25, {25, 19, 13}, false},
      {"four dots on 3x3", 9, {1, 2, 3, 6}, true},
      {"four dots on 4x4", 16, {16, 11, 6, 1}, true},
      {"four dots on 5x5", 25, {21, 22, 23, 24}, true},
      {"all nine", 9, {1, 2, 3, 6, 5, 4, 7, 8, 9}, true},
      {"dots past the grid are not counted", 9, {1, 2, 3, 0, 0, 0, 0, 0, 0, 4}, false},
  };
  // In the last case only elements 1 to 9 are read on a 9-dot grid, so the 4 in element 10 is
  // never reached and just 1, 2, 3 count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NewPatternAccepted(Drawn(c.dotCount, c.dots), c.dotCount), c.accepted);
  }
}

TEST(StoreNewPattern, TheFieldBecomesThePlainFormOfTheNewPattern) {
  ConfigRecord r;
  // Element 0 is filled too, so the expected array shows that StoreNewPattern clears it and every
  // element past the four dots.
  for (std::size_t i = 0; i < kPatternLength; ++i) r.Pattern[i] = 99;  // a verifier or anything
  StoreNewPattern(r, Drawn(9, {1, 2, 3, 6}), 9);
  PatternArray expected{};
  expected[1] = 1;
  expected[2] = 2;
  expected[3] = 3;
  expected[4] = 6;
  EXPECT_EQ(r.Pattern, expected);
}

TEST(PatternLines, JoinConsecutiveDotsSkippingZeros) {
  // Zeros are skipped. On 9 dots the 8 in element 10 is never read, and on 16 dots it is read.
  const int32_t stored[] = {0, 7, 0, 4, 1, 0, 5, 0, 0, 0, 8};
  EXPECT_EQ(PatternDots(stored, std::size(stored), 9), (std::vector<int32_t>{7, 4, 1, 5}));
  EXPECT_EQ(PatternLines(stored, std::size(stored), 9),
            (std::vector<std::pair<int32_t, int32_t>>{{7, 4}, {4, 1}, {1, 5}}));
  // Element 10 lies beyond a 3x3 grid.
  EXPECT_EQ(PatternDots(stored, std::size(stored), 16).back(), 8);
  const int32_t single[] = {0, 12};
  // A single dot gives a dot list but no line.
  EXPECT_TRUE(PatternLines(single, std::size(single), 25).empty());
}

TEST(PatternLines, DotsOutsideTheGridAreSkippedAndTheLineJoinsTheirNeighbours) {
  // A damaged file: 12 and -3 lie outside a 3 x 3 grid.
  const int32_t stored[] = {0, 1, 12, 5, -3, 9};
  EXPECT_EQ(PatternDots(stored, std::size(stored), 9), (std::vector<int32_t>{1, 5, 9}));
  EXPECT_EQ(PatternLines(stored, std::size(stored), 9), (std::vector<std::pair<int32_t, int32_t>>{{1, 5}, {5, 9}}));
}

TEST(EncodeBmp24, HeaderAndBottomUpPaddedRows) {
  // 3 x 2: top row red, green, blue; bottom row white, black, grey.
  const uint32_t px[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0x80808080};
  const std::vector<uint8_t> b = EncodeBmp24(3, 2, px);
  // 3 pixels times 3 bytes is 9 bytes, rounded up to the next multiple of 4, which is 12.
  const std::size_t stride = 12;  // 9 bytes padded to 12
  // The pixel rows begin at byte 54, the offset that the header field at byte 10 records.
  ASSERT_EQ(b.size(), 54 + stride * 2);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(Le32(b, 2), b.size());
  EXPECT_EQ(Le32(b, 10), 54u);
  EXPECT_EQ(Le32(b, 14), 40u);
  EXPECT_EQ(Le32(b, 18), 3u);
  EXPECT_EQ(Le32(b, 22), 2u);
  EXPECT_EQ(b[28], 24);
  // First stored row is the bottom row, in blue, green, red order.
  const std::vector<uint8_t> bottom(b.begin() + 54, b.begin() + 54 + 12);
  // The alpha byte is dropped, so the grey 0x80808080 becomes three 0x80 bytes, and three zero
  // bytes pad the row to 12.
  EXPECT_EQ(bottom, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0x80, 0x80, 0, 0, 0}));
  const std::vector<uint8_t> top(b.begin() + 66, b.end());
  EXPECT_EQ(top, (std::vector<uint8_t>{0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0}));
  // A zero width gives no bytes at all, not a header with no rows.
  EXPECT_TRUE(EncodeBmp24(0, 2, px).empty());
}
