#include "lockscreen/rules/EffectGeometry.h"

#include <gtest/gtest.h>

TEST(BlindGeometry, BandsCoverTheScreenAndStepsRoundHalfToEven) {
  const struct {
    int32_t width;
    int32_t band;
    int32_t steps;
  } cases[] = {
      {1024, 103, 20},  // 102.4 rounds to 102, ten of them fall short: one more pixel
      {1275, 128, 26},  // 127.5 -> 128 (even); 25.5 -> 26
      {1225, 123, 24},  // 122.5 -> 122 falls short -> 123; 24.5 -> 24
      {1366, 137, 27},  // 136.6 -> 137; 27.32 -> 27
      {1920, 192, 38},  // a multiple of ten: exactly a tenth
      {3840, 384, 77},  // 76.8 -> 77
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(BlindBandWidth(c.width), c.band);
    EXPECT_EQ(BlindStepCount(c.width), c.steps);
    const auto offsets = ComputeBlindOffsetTable(c.width);
    EXPECT_EQ(offsets[0], 0);
    for (int i = 1; i <= kBlindBands; ++i) EXPECT_EQ(offsets[i], c.band * (i - 1)) << "band " << i;
    // The last band reaches the right edge.
    EXPECT_GE(offsets[kBlindBands] + c.band, c.width);
    EXPECT_LT(offsets[kBlindBands], c.width);
  }
}

TEST(BlindGeometry, OffsetsOfA1024And1366Screen) {
  const auto narrow = ComputeBlindOffsetTable(1024);
  EXPECT_EQ(narrow[2], 103);
  EXPECT_EQ(narrow[10], 927);
  const auto wide = ComputeBlindOffsetTable(1366);
  EXPECT_EQ(wide[10], 1233);
}

TEST(BlindGeometry, TheStripsSweepEveryBandCompletely) {
  // BlindStepCount + 1 frames of 5-pixel strips reach the next band's edge,
  // so no gap stays open at the end of the opening blinds.
  for (int32_t width = 640; width <= 7680; ++width) {
    const int32_t swept = (BlindStepCount(width) + 1) * kBlindStripWidth;
    ASSERT_GE(swept, BlindBandWidth(width)) << "width " << width;
  }
}

TEST(FadeAlpha, ThirtyThreeStepsFromTransparentToOpaque) {
  const auto table = ComputeFadeAlphaTable();
  const struct {
    int index;
    int32_t alpha;
  } cases[] = {
      {0, 0}, {1, 8}, {2, 16}, {3, 24}, {16, 128}, {31, 247}, {32, 255},
  };
  for (const auto& c : cases) EXPECT_EQ(table[c.index], c.alpha) << "index " << c.index;
  for (int i = 1; i <= kFadeSteps; ++i) EXPECT_GT(table[i], table[i - 1]) << "index " << i;
}
