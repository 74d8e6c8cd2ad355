#pragma once
// Registry paths ("HKEY_CURRENT_USER\Software\...") and the text rule of
// REG_DWORD writes, without touching the registry.
#include <cstdint>
#include <string>

// Predefined root handles, as numbers.
constexpr uint32_t kHKeyClassesRoot = 0x80000000u;
constexpr uint32_t kHKeyCurrentUser = 0x80000001u;
constexpr uint32_t kHKeyLocalMachine = 0x80000002u;
constexpr uint32_t kHKeyUsers = 0x80000003u;
constexpr uint32_t kHKeyPerformanceData = 0x80000004u;
constexpr uint32_t kHKeyCurrentConfig = 0x80000005u;
constexpr uint32_t kHKeyDynData = 0x80000006u;

// Registry value types accepted for writing.
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;

struct RegistryPath {
  uint32_t Root = 0;      // 0: unknown root name
  std::wstring SubKey;    // everything after the first backslash
  std::wstring LastName;  // text after the last backslash (whole path without one)
};

// Splits a path; the root name is compared without regard to case; any
// other name, abbreviations such as HKCU included, gives Root 0.
RegistryPath GetRootKey(const std::wstring& path);

// The number a REG_DWORD write stores for its text: the leading decimal
// number (sign, digits, fraction, exponent), rounded half to even; 0 when the
// text does not begin with a number. Values outside the signed 32-bit range
// saturate at its ends.
int32_t DwordFromText(const std::wstring& text);
