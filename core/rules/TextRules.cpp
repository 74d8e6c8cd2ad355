/*
 * Small string and number helpers: trimming of blanks and of text after a NUL, half-to-even
 * rounding that saturates, fixed-width padding and decimal formatting.
 */
#include "core/rules/TextRules.h"

#include <cmath>
#include <limits>

std::wstring TrimBlanks(const std::wstring& text) {
  const auto first = text.find_first_not_of(L' ');
  // Empty text, or text of only blanks, gives an empty string. Only spaces count as blanks; tabs
  // stay.
  if (first == std::wstring::npos) return std::wstring();
  const auto last = text.find_last_not_of(L' ');
  return text.substr(first, last - first + 1);
}

std::wstring TrimNull(const std::wstring& text) {
  const auto nul = text.find(L'\0');
  return TrimBlanks(nul == std::wstring::npos ? text : text.substr(0, nul));
}

int32_t RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  // nearbyint rounds with the current mode, which is round-to-nearest-even
  // unless someone changed it; compute it explicitly to be independent of that.
  double floorValue = std::floor(value);
  const double diff = value - floorValue;
  double result;
  if (diff > 0.5) {
    result = floorValue + 1.0;
  } else if (diff < 0.5) {
    result = floorValue;
  } else {
    // Exactly halfway, an even floor is kept and an odd one goes up. For -2.5 the floor is -3 and
    // fmod gives -1, so the result is -2.
    result = std::fmod(floorValue, 2.0) == 0.0 ? floorValue : floorValue + 1.0;
  }
  // Infinities also end here, as infinite results, and saturate to the matching limit.
  if (result >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (result <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(result);
}

std::wstring FixedText(const std::wstring& text, std::size_t length) {
  std::wstring result = text.substr(0, length);
  result.resize(length, L' ');
  return result;
}

std::wstring DecimalText(long long value) { return std::to_wstring(value); }
