#pragma once
// Rules of setting a new unlock pattern in the settings dialog, and the
// Windows bitmap file its picture is saved as.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/rules/ConfigRecord.h"

// True when a newly drawn pattern (elements 1..dotCount) may become the
// unlock pattern: its key, trimmed, has at least two characters. A single
// dot numbered 1 to 9 is refused; a single dot numbered 10 or higher passes.
bool NewPatternAccepted(const std::vector<int32_t>& newPattern, int dotCount);

// Copies elements 1..dotCount of the new pattern into the record's Pattern;
// elements above dotCount stay as they are.
void StoreNewPattern(ConfigRecord& record, const std::vector<int32_t>& newPattern, int dotCount);

// The lines a pattern is drawn with: pairs of consecutive non-zero dots among
// elements 1..dotCount (zeros skipped), in drawing order.
std::vector<std::pair<int32_t, int32_t>> PatternLines(const int32_t* pattern, std::size_t length, int dotCount);
// The non-zero dots among elements 1..dotCount, in order.
std::vector<int32_t> PatternDots(const int32_t* pattern, std::size_t length, int dotCount);

// A bottom-up 24-bit Windows bitmap file (BITMAPFILEHEADER + BITMAPINFOHEADER,
// rows padded to 4 bytes) of top-down 0x00RRGGBB / 0xAARRGGBB pixels; the
// alpha byte is dropped.
std::vector<uint8_t> EncodeBmp24(int width, int height, const uint32_t* topDownPixels);
