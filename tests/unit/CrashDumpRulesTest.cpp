/*
 * Checks the crash-dump file names. CrashDumpName joins the program's prefix, the date and time
 * down to the millisecond in fixed-width digits, and the process id. IsCrashDumpName accepts only
 * that exact shape with a .dmp ending. DumpsToRemove picks, oldest first, the dumps in a listing
 * beyond the newest ones kept.
 */
#include "core/rules/CrashDumpRules.h"

#include <gtest/gtest.h>

TEST(CrashDumpName, SortsByTimeAndIsRecognised) {
  // The time fields run year, month, day, hour, minute, second, millisecond. Each is zero-padded,
  // so text order matches time order.
  const std::wstring name = CrashDumpName({2026, 3, 7, 9, 5, 2, 45}, 1234);
  EXPECT_EQ(name, L"Padlume-20260307-090502-045-1234.dmp");
  EXPECT_TRUE(IsCrashDumpName(name));
  // A later time sorts later, even with a shorter pid.
  EXPECT_LT(name, CrashDumpName({2026, 3, 7, 9, 5, 2, 46}, 8));
  EXPECT_LT(CrashDumpName({2026, 12, 31, 23, 59, 59, 999}, 1), CrashDumpName({2027, 1, 1, 0, 0, 0, 0}, 1));
}

TEST(IsCrashDumpName, OnlyTheProgramsOwnDumps) {
  const struct {
    const wchar_t* name;
    bool dump;
  } cases[] = {
      {L"Padlume-20260307-090502-045-1.dmp", true},
      {L"Padlume-20260307-090502-045-.dmp", false},
      {L"Padlume-20260307-090502-045-12.txt", false},
      {L"Padlume-2026037-090502-045-12.dmp", false},
      {L"padlume-20260307-090502-045-12.dmp", false},
      {L"Other-20260307-090502-045-12.dmp", false},
      {L"Padlume-20260307-090502-045-12a.dmp", false},
      {L"notes.txt", false},
      {L"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsCrashDumpName(c.name), c.dump) << std::wstring(c.name).size();
}

TEST(DumpsToRemove, TheOldestGoSoThatTheNewestFiveStay) {
  const std::vector<std::wstring> names = {
      L"Padlume-20260307-090502-045-1.dmp",  L"Padlume-20250101-000000-000-9.dmp", L"readme.txt",
      L"Padlume-20260401-120000-000-77.dmp", L"Padlume-20260307-090502-046-2.dmp", L"Padlume-20260308-000000-000-3.dmp",
      L"Padlume-20260309-000000-000-3.dmp",  L"Padlume-20260310-000000-000-3.dmp",
  };
  // Seven of the eight names are dumps. Keeping the newest five leaves the two oldest to remove,
  // listed oldest first, and readme.txt is never returned.
  const std::vector<std::wstring> expected = {L"Padlume-20250101-000000-000-9.dmp",
                                              L"Padlume-20260307-090502-045-1.dmp"};
  EXPECT_EQ(DumpsToRemove(names), expected);
  EXPECT_TRUE(DumpsToRemove({L"Padlume-20250101-000000-000-9.dmp", L"readme.txt"}).empty());
  EXPECT_EQ(DumpsToRemove(names, 0).size(), 7u);  // every dump, never another file
}
