#include "settings/rules/RegistryPath.h"

#include <cctype>
#include <cstdlib>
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

int32_t DwordFromText(const std::wstring& text) {
  // Leading blanks are skipped, then the longest prefix that reads as a
  // decimal number is taken.
  std::string ascii;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
  for (; i < text.size(); ++i) {
    const wchar_t ch = text[i];
    if (ch > 127) break;
    ascii.push_back(static_cast<char>(ch));
  }
  const char* begin = ascii.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  if (end == begin) return 0;
  // strtod also accepts hexadecimal, "inf" and "nan"; only decimal numbers count.
  for (const char* p = begin; p < end; ++p) {
    if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' || *p == '.' || *p == 'e' ||
          *p == 'E')) {
      return 0;
    }
  }
  return RoundHalfEven(value);
}
