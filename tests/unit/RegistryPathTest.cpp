// Registry paths and the text rule of REG_DWORD writes.
#include "settings/rules/RegistryPath.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Only full root names match, in any case; abbreviations or a trailing space give 0. The first
// component is still split off as the root, so SubKey always starts after the first backslash.
// LastName is what follows the last backslash, or the whole path when there is none.
TEST(GetRootKey, RootNamesInAnyCase) {
  const struct {
    const wchar_t* path;
    uint32_t root;
    const wchar_t* subKey;
    const wchar_t* lastName;
  } cases[] = {
      {L"HKEY_CLASSES_ROOT\\.txt", 0x80000000u, L".txt", L".txt"},
      {L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0x80000001u,
       L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"Run"},
      {L"hkey_local_machine\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0x80000002u,
       L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", L"Winlogon"},
      {L"HKEY_USERS\\.DEFAULT", 0x80000003u, L".DEFAULT", L".DEFAULT"},
      {L"Hkey_Performance_Data\\x", 0x80000004u, L"x", L"x"},
      {L"HKEY_CURRENT_CONFIG\\System\\a", 0x80000005u, L"System\\a", L"a"},
      {L"HKEY_DYN_DATA\\y", 0x80000006u, L"y", L"y"},
      // No backslash: the root itself, empty sub key, the whole path as last name.
      {L"HKEY_CURRENT_USER", 0x80000001u, L"", L"HKEY_CURRENT_USER"},
      {L"HKEY_USERS\\", 0x80000003u, L"", L""},
      // Abbreviations and other names are unknown.
      {L"HKCU\\Software", 0u, L"Software", L"Software"},
      {L"HKLM\\Software", 0u, L"Software", L"Software"},
      {L"HKEY_CURRENT_USER \\Software", 0u, L"Software", L"Software"},
      {L"Software\\Padlume", 0u, L"Padlume", L"Padlume"},
      {L"", 0u, L"", L""},
  };
  for (const auto& c : cases) {
    // Cases are labelled by their index, found by pointer difference.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    const RegistryPath p = GetRootKey(c.path);
    EXPECT_EQ(p.Root, c.root);
    EXPECT_EQ(p.SubKey, c.subKey);
    EXPECT_EQ(p.LastName, c.lastName);
  }
}

// Leading blanks are skipped, then an optional sign, digits, a fraction and an exponent are read,
// and the rest is ignored. Halves round to even: 2.5 gives 2 and 3.5 gives 4. An exponent without
// digits is ignored, so "1e" is 1, and ".51" rounds up to 1.
TEST(DwordFromText, LeadingNumberRoundedHalfToEven) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const struct {
    const wchar_t* text;
    int32_t value;
  } cases[] = {
      {L"1", 1},
      {L"0", 0},
      {L"1.5", 2},
      {L"2.5", 2},
      {L"3.5", 4},
      {L"-2.5", -2},
      {L"0.5", 0},
      {L"abc", 0},
      {L"", 0},
      {L"-", 0},
      {L".", 0},
      {L"中", 0},
      {L" 7", 7},
      {L"+3", 3},
      {L"-7", -7},
      {L"12abc", 12},
      {L"1.5.3", 2},
      {L".5", 0},
      {L".51", 1},
      {L"1e3", 1000},
      {L"1.5e1", 15},
      {L"1e", 1},
      {L"2E-1", 0},
      {L"1 2", 1},
      // Not decimal numbers: only a leading decimal part counts.
      {L"0x1A", 0},
      {L"inf", 0},
      {L"nan", 0},
      {L"&H10", 0},
      // Outside the signed 32-bit range: saturates at its ends.
      {L"2147483647", kMax},
      {L"2147483648", kMax},
      {L"4294967295", kMax},
      {L"-2147483648", kMin},
      {L"-2147483649", kMin},
      {L"1e999", kMax},
      {L"-1e999", kMin},
      {L"1e-999", 0},
  };
  // Values outside the signed 32-bit range saturate at kMax or kMin instead of wrapping.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(DwordFromText(c.text), c.value);
  }
}

// These texts go beyond what a double holds, so the result depends on the digit count and the
// exponent together. A 1 followed by 400 zeros with e-50 is 1e350 and saturates, while with e-400
// it is exactly 1.
TEST(DwordFromText, BeyondADoubleTheDigitsAndTheExponentTogetherTellHugeFromTiny) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const std::wstring zeros(400, L'0');
  const struct {
    std::wstring text;
    int32_t value;
  } cases[] = {
      {L"1" + zeros + L"e-50", kMax},  // 1e350
      {L"-1" + zeros + L"e-50", kMin},
      {L"1" + zeros, kMax},
      {L"0." + zeros + L"1e50", 0},  // 1e-351
      {L"0." + zeros + L"1e-50", 0},
      {L"00000" + zeros + L"1e-50", 0},      // leading zeros do not count
      {L"1e99999999999999999999999", kMax},  // exponent beyond any integer
      {L"1e-99999999999999999999999", 0},
      {L"0e99999999999999999999999", 0},
      {L"1" + zeros + L"e-400", 1},  // back in range
      {L"2.5" + std::wstring(400, L'0') + L"e0", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(DwordFromText(c.text), c.value);
  }
}

}  // namespace
