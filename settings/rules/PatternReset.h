#pragma once
// Rules of setting a new unlock pattern in the settings dialog, and the
// Windows bitmap file its picture is saved as.
#include <cstdint>
#include <vector>

#include "core/rules/ConfigRecord.h"

// True when a newly drawn pattern (elements 1..dotCount) may become the
// unlock pattern: its key, trimmed, has at least two characters. A single
// dot numbered 1 to 9 is refused; a single dot numbered 10 or higher passes.
bool NewPatternAccepted(const std::vector<int32_t>& newPattern, int dotCount);

// Copies elements 1..dotCount of the new pattern into the record's Pattern;
// elements above dotCount stay as they are.
void StoreNewPattern(ConfigRecord& record, const std::vector<int32_t>& newPattern, int dotCount);

// A bottom-up 24-bit Windows bitmap file (BITMAPFILEHEADER + BITMAPINFOHEADER,
// rows padded to 4 bytes) of top-down 0x00RRGGBB / 0xAARRGGBB pixels; the
// alpha byte is dropped.
std::vector<uint8_t> EncodeBmp24(int width, int height, const uint32_t* topDownPixels);
