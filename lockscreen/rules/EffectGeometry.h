#pragma once
// Geometry of the lock-screen effects: the ten vertical bands of the blinds,
// the number of 5-pixel steps that sweep a band, and the 33 alpha steps of
// the pattern window's fade-out.
#include <array>
#include <cstdint>

constexpr int kBlindBands = 10;
constexpr int kBlindStripWidth = 5;  // pixels a band advances per frame
constexpr int kFadeSteps = 32;       // FadeAlpha has indices 0..kFadeSteps

// Width of one band: ScreenWidth / 10 rounded half to even, one more pixel
// when ten such bands would fall short of the screen.
int32_t BlindBandWidth(int32_t screenWidth);

// Index 0 unused; 1..10 hold the left edges of the bands (band width * (i - 1)).
std::array<int32_t, kBlindBands + 1> ComputeBlindOffsetTable(int32_t screenWidth);

// ScreenWidth / 50 rounded half to even; the effects show BlindStepCount + 1 frames.
int32_t BlindStepCount(int32_t screenWidth);

// FadeAlpha(i) = i * 7.96875 rounded half to even, i = 0..32 (0, 8, ..., 128, ..., 247, 255).
std::array<int32_t, kFadeSteps + 1> ComputeFadeAlphaTable();
