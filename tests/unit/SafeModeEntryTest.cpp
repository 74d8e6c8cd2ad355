// The maintenance tool's edit of the Winlogon Userinit value.
#include "tool/rules/SafeModeEntry.h"

#include <gtest/gtest.h>

namespace {

// Each entry form below begins with its own comma, so appending one to this value, which already
// ends in a comma, leaves an empty item between the two commas.
const std::wstring kDefaultUserinit = L"C:\\Windows\\system32\\userinit.exe,";
const std::wstring kProgram = L"C:\\Program Files (x86)\\Padlume\\Padlume.exe";
// The form AddSafeModeEntry appends: the program path in quotes, then the switch.
const std::wstring kQuoted = L",\"C:\\Program Files (x86)\\Padlume\\Padlume.exe\" /StartupLock";
// The unquoted form; removal deletes it as well, and enabling replaces it with the quoted one.
const std::wstring kLegacy = L",C:\\Program Files (x86)\\Padlume\\Padlume.exe /StartupLock";

TEST(SafeModeEntry, NamesTheProgramBesideTheToolQuoted) {
  // The tool's file name is swapped for the program's in the same folder; a bare name with no
  // folder gives an empty result.
  EXPECT_EQ(ProgramBesideTool(L"C:\\Program Files (x86)\\Padlume\\PadlumeTool.exe"), kProgram);
  EXPECT_EQ(ProgramBesideTool(L"PadlumeTool.exe"), L"");
  EXPECT_EQ(SafeModeEntry(kProgram), kQuoted);
  EXPECT_EQ(LegacySafeModeEntry(kProgram), kLegacy);
}

// An empty path, or one holding a comma, a quote, a NUL or a tab, is refused: adding gives an
// empty string instead of a value, the entry is never reported present, and removal returns the
// value untouched.
TEST(SafeModeEntry, RefusesAPathThatCannotBeOneEntry) {
  for (const std::wstring& path :
       {std::wstring(), std::wstring(L"C:\\a,b\\Padlume.exe"), std::wstring(L"C:\\a\"b\\Padlume.exe"),
        std::wstring(L"C:\\a\0b", 6), std::wstring(L"C:\\a\tb\\Padlume.exe")}) {
    SCOPED_TRACE(testing::Message() << path.size());
    EXPECT_FALSE(UsableEntryProgram(path));
    EXPECT_EQ(SafeModeEntry(path), L"");
    EXPECT_EQ(AddSafeModeEntry(kDefaultUserinit, path), L"");
    EXPECT_FALSE(HasSafeModeEntry(kDefaultUserinit + L"," + path + L" /StartupLock", path));
    EXPECT_EQ(RemoveSafeModeEntry(kDefaultUserinit + L"," + path, path), kDefaultUserinit + L"," + path);
  }
}

TEST(SafeModeEntry, EnableThenDisableRestoresTheValueExactly) {
  for (const std::wstring& original :
       {kDefaultUserinit, std::wstring(L"  C:\\Windows\\system32\\userinit.exe,  "), std::wstring(L"x"),
        std::wstring(L"a.exe,\"C:\\Program Files (x86)\\Padlume\\Padlume.exe\" /StartupLoc"),
        std::wstring(L"C:\\Windows\\system32\\userinit.exe,其他.exe")}) {
    SCOPED_TRACE(testing::Message() << original.size());
    ASSERT_FALSE(HasSafeModeEntry(original, kProgram));
    const std::wstring enabled = AddSafeModeEntry(original, kProgram);
    EXPECT_EQ(enabled, original + kQuoted);
    // Right after enabling, only the quoted form is present.
    EXPECT_TRUE(HasOnlyQuotedSafeModeEntry(enabled, kProgram));
    EXPECT_EQ(RemoveSafeModeEntry(enabled, kProgram), original);
  }
}

// Removal repeats until no entry of either form is left, because cutting one entry can rejoin its
// neighbours into another. Matching is case-sensitive and tied to the exact folder, and blanks
// next to an entry stay in place.
TEST(SafeModeEntry, DisableRemovesBothFormsUntilNoneIsLeft) {
  const struct {
    const char* name;
    std::wstring current, removed;
  } cases[] = {
      {"quoted", kDefaultUserinit + kQuoted, kDefaultUserinit},
      {"unquoted, from an earlier version", kDefaultUserinit + kLegacy, kDefaultUserinit},
      {"both, and twice", kDefaultUserinit + kLegacy + L",b.exe" + kQuoted + kQuoted, kDefaultUserinit + L",b.exe"},
      // The text on both sides of a removed entry joins into a new one.
      {"rejoined unquoted",
       kDefaultUserinit + L",C:\\Program Files (x86)\\Padlume\\" + kQuoted + L"Padlume.exe /StartupLock",
       kDefaultUserinit},
      {"rejoined quoted",
       kDefaultUserinit + L",\"C:\\Program Files (x86)\\Padlume\\Padlume.exe\"" + kLegacy + L" /StartupLock",
       kDefaultUserinit},
      {"rejoined twice over",
       L"a" + kLegacy.substr(0, 10) + kQuoted.substr(0, 7) + kLegacy + kQuoted.substr(7) + kLegacy.substr(10), L"a"},
      {"other case stays", kDefaultUserinit + L",c:\\program files (x86)\\padlume\\padlume.exe /startuplock",
       kDefaultUserinit + L",c:\\program files (x86)\\padlume\\padlume.exe /startuplock"},
      {"another folder stays", kDefaultUserinit + L",\"D:\\Padlume.exe\" /StartupLock",
       kDefaultUserinit + L",\"D:\\Padlume.exe\" /StartupLock"},
      {"blanks are not trimmed", L" a," + kQuoted + L" ", L" a, "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RemoveSafeModeEntry(c.current, kProgram), c.removed);
    EXPECT_FALSE(HasSafeModeEntry(c.removed, kProgram));
    // The value holds an entry exactly when removing entries changes it.
    EXPECT_EQ(HasSafeModeEntry(c.current, kProgram), c.current != c.removed);
  }
}

TEST(SafeModeEntry, EnableReplacesAnUnquotedEntry) {
  // One unquoted entry is enough to fail this check, even when a quoted entry follows it.
  EXPECT_FALSE(HasOnlyQuotedSafeModeEntry(kDefaultUserinit + kLegacy, kProgram));
  EXPECT_FALSE(HasOnlyQuotedSafeModeEntry(kDefaultUserinit + kLegacy + kQuoted, kProgram));
  // The unquoted entry is dropped, ",b.exe" keeps its place, and the quoted entry goes at the end.
  EXPECT_EQ(AddSafeModeEntry(kDefaultUserinit + kLegacy + L",b.exe", kProgram), kDefaultUserinit + L",b.exe" + kQuoted);
}

}  // namespace
