#include "settings/rules/RegistryPath.h"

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
      {L"HKEY_CLASSES_ROOT", kHKeyClassesRoot},   {L"HKEY_CURRENT_USER", kHKeyCurrentUser},
      {L"HKEY_LOCAL_MACHINE", kHKeyLocalMachine}, {L"HKEY_USERS", kHKeyUsers},
      {L"HKEY_PERFORMANCE_DATA", kHKeyPerformanceData}, {L"HKEY_CURRENT_CONFIG", kHKeyCurrentConfig},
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
bool ExponentIsNegative(const std::string& number) {
  const auto e = number.find('e');
  return e != std::string::npos && e + 1 < number.size() && number[e + 1] == '-';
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
    // saturates on its side like any value beyond 32 bits.
    const bool tiny = ExponentIsNegative(number);
    if (tiny) return 0;
    return number[0] == '-' ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  }
  return RoundHalfEven(value);
}
