// The maintenance tool's edit of the Winlogon Userinit value.
#include "tool/rules/SafeModeEntry.h"

#include <gtest/gtest.h>

namespace {

const std::wstring kDefaultUserinit = L"C:\\Windows\\system32\\userinit.exe,";

TEST(SafeModeEntry, BuiltFromTheProgramFolder) {
  EXPECT_EQ(SafeModeEntry(L"C:\\Tools\\"), L",C:\\Tools\\Padlume.exe /StartupLock");
  EXPECT_EQ(SafeModeEntry(std::wstring(L" C:\\Tools\\ \0\0", 13)), L",C:\\Tools\\Padlume.exe /StartupLock");
  EXPECT_EQ(SafeModeEntry(L""), L",Padlume.exe /StartupLock");  // APP_PATH missing
}

TEST(SafeModeEntry, EnableAppendsAfterTheDefaultsCommaAndDisableRestores) {
  const std::wstring entry = SafeModeEntry(L"C:\\Tools\\");
  EXPECT_FALSE(HasSafeModeEntry(kDefaultUserinit, entry));

  const std::wstring enabled = AddSafeModeEntry(kDefaultUserinit, entry);
  EXPECT_EQ(enabled, L"C:\\Windows\\system32\\userinit.exe,,C:\\Tools\\Padlume.exe /StartupLock");
  EXPECT_TRUE(HasSafeModeEntry(enabled, entry));

  EXPECT_EQ(RemoveSafeModeEntry(enabled, entry), kDefaultUserinit);
  // Blanks at the ends go; every occurrence goes.
  EXPECT_EQ(RemoveSafeModeEntry(L"  " + enabled + entry + L"  ", entry), kDefaultUserinit);
  EXPECT_EQ(RemoveSafeModeEntry(kDefaultUserinit + entry + L",other.exe" + entry, entry),
            kDefaultUserinit + L",other.exe");
}

TEST(SafeModeEntry, MatchIsExactAndCaseSensitive) {
  const std::wstring entry = SafeModeEntry(L"C:\\Tools\\");
  const struct {
    const char* name;
    std::wstring current;
    bool has;
  } cases[] = {
      {"other case", kDefaultUserinit + L",c:\\tools\\padlume.exe /startuplock", false},
      {"moved program", kDefaultUserinit + L",D:\\New\\Padlume.exe /StartupLock", false},
      {"without comma", L"userinit.exe C:\\Tools\\Padlume.exe /StartupLock", false},
      {"in the middle", L"a.exe,C:\\Tools\\Padlume.exe /StartupLock,b.exe", true},
      {"empty", L"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasSafeModeEntry(c.current, entry), c.has);
    if (!c.has) EXPECT_EQ(RemoveSafeModeEntry(c.current, entry), c.current);
  }
}

}  // namespace
