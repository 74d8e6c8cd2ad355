// Number and text parsing. Input: a text (from a small alphabet of number
// characters most of the time, any UTF-16 units otherwise) and a double.
// Properties:
// - the REG_DWORD number of a text is the leading decimal number converted
//   by the C library and rounded half to even, saturated at the 32-bit ends;
//   a number beyond a double saturates by its size (digits and exponent
//   together), never by the exponent's sign alone;
// - rounding half to even agrees with the C library's nearbyint;
// - registry paths split into root, sub-key and last name that rebuild the path;
// - trimming and the switch parsers never read outside the text.
#include <cerrno>
#include <cfenv>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/rules/ProgramText.h"
#include "core/rules/TextRules.h"
#include "settings/rules/RegistryPath.h"
#include "tests/fuzz/FuzzInput.h"
#include "tool/rules/ToolSwitch.h"

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

int32_t Saturated(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::nearbyint(value);  // round-to-nearest-even, the default mode
  if (rounded >= static_cast<double>(kMax)) return kMax;
  if (rounded <= static_cast<double>(kMin)) return kMin;
  return static_cast<int32_t>(rounded);
}

// The leading decimal number of the text as the rule defines it, or "".
std::string LeadingNumber(const std::wstring& text) {
  std::size_t i = text.find_first_not_of(L" \t");
  if (i == std::wstring::npos) return "";
  std::string n;
  auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= L'0' && text[at] <= L'9'; };
  if (text[i] == L'+' || text[i] == L'-') n.push_back(static_cast<char>(text[i++]));
  bool digits = false;
  for (; digit(i); ++i, digits = true) n.push_back(static_cast<char>(text[i]));
  if (i < text.size() && text[i] == L'.') {
    n.push_back('.');
    for (++i; digit(i); ++i, digits = true) n.push_back(static_cast<char>(text[i]));
  }
  if (!digits) return "";
  if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
    std::size_t j = i + 1;
    std::string e = "e";
    if (j < text.size() && (text[j] == L'+' || text[j] == L'-')) e.push_back(static_cast<char>(text[j++]));
    if (digit(j)) {
      for (; digit(j); ++j) e.push_back(static_cast<char>(text[j]));
      n += e;
    }
  }
  return n;
}

// The expected number: the C library's strtod of the leading number; a
// result beyond a double (infinite) saturates on its side.
int32_t Expected(const std::wstring& text) {
  const std::string n = LeadingNumber(text);
  if (n.empty()) return 0;
  errno = 0;
  const double value = std::strtod(n.c_str(), nullptr);
  if (!std::isinf(value)) return Saturated(value);
  return n[0] == '-' ? kMin : kMax;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::setlocale(LC_NUMERIC, "C");
  fuzz::Input in(data, size);
  const uint8_t mode = in.Take<uint8_t>();
  std::wstring text;
  if (mode % 4 == 0) {
    text = in.Text(300);
  } else {
    std::wstring zeros(static_cast<std::size_t>(in.Take<uint16_t>() % 500), L'0');
    text = in.TextOf(L" +-0123456789.eE9x", 40);
    // Long runs of zeros, before or inside the number, to reach beyond a double.
    const std::size_t at = text.empty() ? 0 : in.Take<uint8_t>() % (text.size() + 1);
    if (mode % 4 == 1) text.insert(at, zeros);
  }
  FUZZ_CHECK(DwordFromText(text) == Expected(text));

  const double value = in.Take<double>();
  FUZZ_CHECK(RoundHalfEven(value) == Saturated(value));

  const std::wstring path = in.TextOf(L"\\HKEY_CURENT_USROMACHIN ", 60);
  const RegistryPath split = GetRootKey(path);
  const std::size_t slash = path.find(L'\\');
  if (slash != std::wstring::npos) {
    FUZZ_CHECK(path.substr(slash + 1) == split.SubKey);
    FUZZ_CHECK(path.size() >= split.LastName.size() &&
               path.compare(path.size() - split.LastName.size(), std::wstring::npos, split.LastName) == 0);
    FUZZ_CHECK(split.LastName.find(L'\\') == std::wstring::npos);
  } else {
    FUZZ_CHECK(split.SubKey.empty() && split.LastName == path);
  }

  const std::wstring any = in.Text(80);
  const std::wstring trimmed = TrimNull(any);
  FUZZ_CHECK(trimmed.size() <= any.size() && trimmed.find(L'\0') == std::wstring::npos);
  FUZZ_CHECK(trimmed.empty() || (trimmed.front() != L' ' && trimmed.back() != L' '));
  const ToolSwitch parsed = ParseToolSwitch(any);
  FUZZ_CHECK(parsed == ToolSwitch::None || trimmed == L"/Fix" || trimmed == L"/Enable" || trimmed == L"/Disable");
  FUZZ_CHECK(IsStartupLockArgument(any) == (trimmed == L"/StartupLock"));
  return 0;
}
