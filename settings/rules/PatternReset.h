#pragma once
// Rules of setting a new unlock pattern in the settings dialog, and the
// Windows bitmap file its picture is saved as.
#include <cstdint>
#include <vector>

#include "core/rules/ConfigRecord.h"

// The fewest dots a new pattern may have, on every grid. (A stored shorter
// pattern still unlocks.)
constexpr int kMinNewPatternDots = 4;

// True when a newly drawn pattern (elements 1..dotCount) may become the
// unlock pattern: it has at least kMinNewPatternDots dots.
bool NewPatternAccepted(const std::vector<int32_t>& newPattern, int dotCount);

// The record's Pattern becomes the new pattern in the plain form: elements
// 1..dotCount of the new pattern, every other element 0. It lives so in
// memory only: a save writes its verifier (SaveConfig).
void StoreNewPattern(ConfigRecord& record, const std::vector<int32_t>& newPattern, int dotCount);

// A bottom-up 24-bit Windows bitmap file (BITMAPFILEHEADER + BITMAPINFOHEADER,
// rows padded to 4 bytes) of top-down 0x00RRGGBB / 0xAARRGGBB pixels; the
// alpha byte is dropped.
std::vector<uint8_t> EncodeBmp24(int width, int height, const uint32_t* topDownPixels);
