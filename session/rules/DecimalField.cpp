/*
 * Reads one field of a registry record as a 32-bit unsigned number.
 */
#include "session/rules/DecimalField.h"

std::optional<uint32_t> ParseDecimalField(const std::string& text, std::size_t at, std::size_t end) {
  if (end == std::string::npos || end <= at || end - at > 10 || end > text.size()) return std::nullopt;
  uint64_t value = 0;
  for (std::size_t k = at; k < end; ++k) {
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(text[k] - '0');
  }
  // Ten digits always fit in uint64_t, so 4294967296 parses and is refused only here.
  if (value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<uint32_t>(value);
}
