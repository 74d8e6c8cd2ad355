#pragma once
// Lengths are designed at 96 DPI (100 %); on a screen at another DPI every
// length is scaled by dpi / 96, rounded to the nearest pixel, so that at 96
// DPI every pixel stays where the design puts it.
#include <cstdint>

constexpr uint32_t kDesignDpi = 96;

// `length96` at `dpi` (a dpi of 0 counts as 96). Rounds halves away from zero.
constexpr int32_t ScaleForDpi(int32_t length96, uint32_t dpi) {
  if (dpi == 0 || dpi == kDesignDpi) return length96;
  const int64_t scaled = static_cast<int64_t>(length96) * dpi;
  const int64_t half = kDesignDpi / 2;
  return static_cast<int32_t>(scaled >= 0 ? (scaled + half) / kDesignDpi : -((-scaled + half) / kDesignDpi));
}

// A design font height (negative for a character height, as LOGFONT takes it)
// at `dpi`: the same rounding as ScaleForDpi.
constexpr int32_t FontHeightForDpi(int32_t height96, uint32_t dpi) { return ScaleForDpi(height96, dpi); }
