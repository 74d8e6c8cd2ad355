/*
 * Checks three text helpers: rounding a double to an int32 with halves going to the even
 * neighbour, cutting a wide string at its first NUL and then trimming blanks, and cutting or
 * padding text to a fixed width.
 */
#include "core/rules/TextRules.h"

#include <gtest/gtest.h>

// Only exact halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; other values round
// to the nearest integer, so -7.7 gives -8.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  const struct {
    double in;
    int32_t out;
  } cases[] = {
      {0.5, 0},     {1.5, 2},    {2.5, 2},   {3.5, 4},   {-0.5, 0},   {-1.5, -2},  {-2.5, -2},
      {565.5, 566}, {27.32, 27}, {25.5, 26}, {24.5, 24}, {2.4999, 2}, {2.5001, 3}, {-7.7, -8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(RoundHalfEven(c.in), c.out);
  }
}

// A NUL at the start leaves nothing, and blanks inside the text are kept.
TEST(TrimNull, CutsAtFirstNulThenTrimsBlanks) {
  const struct {
    std::wstring in, out;
  } cases[] = {
      {L"  abc  ", L"abc"},
      {std::wstring(L"abc\0def", 7), L"abc"},
      {std::wstring(L" a b \0\0", 7), L"a b"},
      {std::wstring(L"\0abc", 4), L""},
      {L"", L""},
      {L"   ", L""},
      {L"a  b", L"a  b"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimNull(c.in), c.out);
}

TEST(FixedText, CutsOrPadsWithBlanks) {
  EXPECT_EQ(FixedText(L"ab", 4), L"ab  ");
  EXPECT_EQ(FixedText(L"abcdef", 4), L"abcd");
  EXPECT_EQ(FixedText(L"", 2), L"  ");
}
