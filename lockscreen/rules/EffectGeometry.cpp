/*
 * Derives the blinds' band width, band left edges and sweep step count from the screen width, and
 * the fade's 33 alpha values, each rounded half to even and without shared state.
 */
#include "lockscreen/rules/EffectGeometry.h"

#include "core/rules/TextRules.h"

int32_t BlindBandWidth(int32_t screenWidth) {
  int32_t width = RoundHalfEven(screenWidth / 10.0);
  // Width 1365: 136.5 rounds to 136, and ten bands make 1360 < 1365, so this gives 137; width 1366
  // rounds to 137 and is kept.
  if (static_cast<int64_t>(width) * kBlindBands < screenWidth) ++width;
  return width;
}

std::array<int32_t, kBlindBands + 1> ComputeBlindOffsetTable(int32_t screenWidth) {
  std::array<int32_t, kBlindBands + 1> offsets{};
  const int32_t width = BlindBandWidth(screenWidth);
  for (int i = 1; i <= kBlindBands; ++i) offsets[i] = width * (i - 1);
  return offsets;
}

int32_t BlindStepCount(int32_t screenWidth) { return RoundHalfEven(screenWidth / 50.0); }

std::array<int32_t, kFadeSteps + 1> ComputeFadeAlphaTable() {
  std::array<int32_t, kFadeSteps + 1> table{};
  // 7.96875 is 255 / 32, so index 32 gives exactly 255 and index 16 gives 127.5, which rounds to
  // 128.
  for (int i = 0; i <= kFadeSteps; ++i) table[i] = RoundHalfEven(i * 7.96875);
  return table;
}
