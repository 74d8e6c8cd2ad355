/*
 * Checks ScaleForDpi: length × dpi / 96, rounded to the nearest pixel with halves going away from
 * zero (1 at 144 gives 1.5, so 2; -1 gives -2), with a dpi of 0 treated as 96.
 */
#include "core/rules/DpiScale.h"

#include <gtest/gtest.h>

TEST(DpiScale, DesignLengthsScaleByDpiOver96RoundedToTheNearestPixel) {
  struct Case {
    int32_t length96;
    uint32_t dpi;
    int32_t expected;
  };
  const Case cases[] = {
      {300, 96, 300},  {300, 0, 300},  {300, 120, 375}, {300, 144, 450}, {300, 192, 600},
      {1, 144, 2},     {3, 120, 4},    {5, 120, 6},     {-12, 144, -18}, {-13, 120, -16},
      {0, 192, 0},     {37, 168, 65},  {-1, 144, -2},   {7, 72, 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaleForDpi(c.length96, c.dpi), c.expected) << c.length96 << " at " << c.dpi;
}
