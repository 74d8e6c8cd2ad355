#include "settings/rules/RegistryPath.h"

#include <algorithm>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include "core/rules/TextRules.h"

RegistryPath GetRootKey(const std::wstring& path) {
  RegistryPath result;
  std::wstring rootName;
  const auto first = path.find(L'\\');
  if (first == std::wstring::npos) {
    rootName = path;
    result.LastName = path;
  } else {
    rootName = path.substr(0, first);
    result.SubKey = path.substr(first + 1);
    result.LastName = path.substr(path.rfind(L'\\') + 1);
  }
  for (auto& ch : rootName) {
    if (ch >= L'a' && ch <= L'z') ch = static_cast<wchar_t>(ch - L'a' + L'A');
  }
  static const struct {
    const wchar_t* name;
    uint32_t handle;
  } kRoots[] = {
      {L"HKEY_CLASSES_ROOT", kHKeyClassesRoot},
      {L"HKEY_CURRENT_USER", kHKeyCurrentUser},
      {L"HKEY_LOCAL_MACHINE", kHKeyLocalMachine},
      {L"HKEY_USERS", kHKeyUsers},
      {L"HKEY_PERFORMANCE_DATA", kHKeyPerformanceData},
      {L"HKEY_CURRENT_CONFIG", kHKeyCurrentConfig},
      {L"HKEY_DYN_DATA", kHKeyDynData},
  };
  for (const auto& root : kRoots) {
    if (rootName == root.name) {
      result.Root = root.handle;
      break;
    }
  }
  return result;
}

namespace {

// True when a decimal number ("-12.5e3": sign, digits, fraction, exponent)
// is at least 1 in size, judged from its digits alone, so that a number
// beyond the range of a double is told apart from one too small for it: the
// place of its first non-zero digit plus the exponent. The exponent is read
// with saturation; a number of zeros only is small.
bool MagnitudeAtLeastOne(const std::string& number) {
  std::size_t i = 0;
  if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
  long long place = 0;  // decimal place of the first non-zero digit (0: units)
  bool found = false;
  std::size_t firstInteger = i;
  while (i < number.size() && number[i] >= '0' && number[i] <= '9') {
    if (!found && number[i] != '0') {
      found = true;
      firstInteger = i;
    }
    ++i;
  }
  if (found) {
    place = static_cast<long long>(i - firstInteger) - 1;
  }
  if (i < number.size() && number[i] == '.') {
    ++i;
    long long fraction = 0;
    while (i < number.size() && number[i] >= '0' && number[i] <= '9') {
      ++fraction;
      if (!found && number[i] != '0') {
        found = true;
        place = -fraction;
      }
      ++i;
    }
  }
  if (!found) return false;
  constexpr long long kExponentCap = 1000000000LL;
  long long exponent = 0;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
    for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
      exponent = std::min(kExponentCap, exponent * 10 + (number[i] - '0'));
    }
    if (negative) exponent = -exponent;
  }
  return place + exponent >= 0;
}

}  // namespace

int32_t DwordFromText(const std::wstring& text) {
  // Leading blanks are skipped, then the longest prefix that reads as a
  // decimal number is taken: sign, digits, fraction, exponent. Hexadecimal,
  // "inf" and "nan" are not numbers here. Parsed with the classic locale so
  // that the decimal point is always '.'.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
  auto isDigit = [&](std::size_t at) { return at < text.size() && text[at] >= L'0' && text[at] <= L'9'; };
  std::string number;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) number.push_back(static_cast<char>(text[i++]));
  bool digits = false;
  while (isDigit(i)) {
    number.push_back(static_cast<char>(text[i++]));
    digits = true;
  }
  if (i < text.size() && text[i] == L'.') {
    number.push_back('.');
    ++i;
    while (isDigit(i)) {
      number.push_back(static_cast<char>(text[i++]));
      digits = true;
    }
  }
  if (!digits) return 0;
  if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == L'+' || text[j] == L'-')) exponent.push_back(static_cast<char>(text[j++]));
    if (isDigit(j)) {
      while (isDigit(j)) exponent.push_back(static_cast<char>(text[j++]));
      number += exponent;
    }
  }
  std::istringstream in(number);
  in.imbue(std::locale::classic());
  double value = 0;
  in >> value;
  if (in.fail()) {
    // Beyond the range of a double. A tiny value rounds to 0; a huge one
    // saturates on its side like any value beyond 32 bits. Which of the two
    // it is follows from the digits and the exponent together: "1" and 400
    // zeros with "e-50" is huge.
    if (!MagnitudeAtLeastOne(number)) return 0;
    return number[0] == '-' ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  }
  return RoundHalfEven(value);
}
