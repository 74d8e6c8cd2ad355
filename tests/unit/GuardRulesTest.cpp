#include "session/rules/GuardRules.h"

#include <gtest/gtest.h>

TEST(OnProgramEnded, AnOrderlyEndNeverRelocksAndALockNeverStaysOpen) {
  const struct {
    GuardView view;
    bool restartAllowed;
    GuardAction action;
  } cases[] = {
      // Killed or crashed while locked: relock, whatever the restart budget says.
      {{false, true, false}, true, GuardAction::Relock},
      {{false, true, false}, false, GuardAction::Relock},
      // Not locked: a quiet restart while the budget allows it.
      {{false, false, false}, true, GuardAction::RestartQuietly},
      {{false, false, false}, false, GuardAction::GiveUp},
      // Exit from the tray, the uninstaller: the guard ends with the program, locked or not.
      {{true, false, false}, true, GuardAction::EndGuard},
      {{true, true, false}, true, GuardAction::EndGuard},
      // The end of the Windows session ends every program: no relock, no restart.
      {{false, true, true}, true, GuardAction::EndGuard},
      {{false, false, true}, true, GuardAction::EndGuard},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "standDown " << c.view.standDown << " locked " << c.view.locked
                                    << " sessionEnding " << c.view.sessionEnding << " allowed " << c.restartAllowed);
    EXPECT_EQ(OnProgramEnded(c.view, c.restartAllowed), c.action);
  }
}

TEST(RestartGuardOnGuardEnd, OnlyAnUnexpectedEndOfTheGuardBringsANewOne) {
  EXPECT_TRUE(RestartGuardOnGuardEnd({false, false, false}, false));
  EXPECT_TRUE(RestartGuardOnGuardEnd({false, true, false}, false));
  EXPECT_FALSE(RestartGuardOnGuardEnd({true, false, false}, false));  // tray exit, uninstall
  EXPECT_FALSE(RestartGuardOnGuardEnd({false, false, true}, false));  // end of the session
  EXPECT_FALSE(RestartGuardOnGuardEnd({false, false, false}, true));  // the program itself is ending
}

TEST(ClearPoliciesAtStart, TheValuesOfAnEndedLockStayWhileTheGuardRelocks) {
  EXPECT_TRUE(ClearPoliciesAtStart(false));
  EXPECT_FALSE(ClearPoliciesAtStart(true));
}

TEST(GuardCoverCanGo, OnlyTheLockOfTheProgramTheGuardStarted) {
  EXPECT_TRUE(GuardCoverCanGo(1234, 1234));
  EXPECT_FALSE(GuardCoverCanGo(0, 1234));    // the new program has not locked yet
  EXPECT_FALSE(GuardCoverCanGo(999, 1234));  // a report left by the ended program
  EXPECT_FALSE(GuardCoverCanGo(0, 0));       // nothing was started
}

TEST(OnSilence, ACoverAfterASecondTheEndAfterFive) {
  const struct {
    uint32_t silentMs;
    SilenceAction expected;
  } cases[] = {
      {0, SilenceAction::None},   {999, SilenceAction::None},  {1000, SilenceAction::Cover},
      {4999, SilenceAction::Cover}, {5000, SilenceAction::End}, {0xFFFFFFFFu, SilenceAction::End},
  };
  for (const auto& c : cases) EXPECT_EQ(OnSilence(c.silentMs), c.expected) << c.silentMs << " ms";
}

TEST(RelockDelayMs, FirstAtOnceThenDoublingUpToACap) {
  const uint32_t expected[] = {0, 250, 500, 1000, 2000, 4000, 4000, 4000};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(RelockDelayMs(i), expected[i]) << "attempt " << i;
  EXPECT_EQ(RelockDelayMs(1000), 4000u);
  EXPECT_EQ(RelockDelayMs(-1), 0u);
}

TEST(RestartBudget, AtMostTheLimitWithinTheWindow) {
  RestartBudget budget(3, 60000);
  EXPECT_TRUE(budget.Take(1000));
  EXPECT_TRUE(budget.Take(2000));
  EXPECT_TRUE(budget.Take(3000));
  EXPECT_FALSE(budget.Take(4000));
  EXPECT_FALSE(budget.Take(60999));  // the first restart lies 59.999 s back: still inside
  EXPECT_TRUE(budget.Take(61000));   // the first has left the window
  EXPECT_FALSE(budget.Take(61500));
}

TEST(RestartBudget, TheTickMayWrap) {
  RestartBudget budget(2, 10000);
  EXPECT_TRUE(budget.Take(0xFFFFF000u));
  EXPECT_TRUE(budget.Take(0xFFFFFF00u));
  EXPECT_FALSE(budget.Take(0x00000100u));  // 4.3 s after the first, across the wrap
  EXPECT_TRUE(budget.Take(0x00002000u));   // 12.3 s after the first
}

TEST(GuardSwitches, TheGuardSwitchNamesOnePid) {
  const struct {
    std::wstring arguments;
    std::optional<uint32_t> pid;
  } cases[] = {
      {L"/Guard 1234", 1234u},
      {L"  /Guard 7  ", 7u},
      {std::wstring(L"/Guard 42\0junk", 14), 42u},
      {L"/Guard 4294967295", 4294967295u},
      {L"/Guard 4294967296", std::nullopt},  // past 32 bits
      {L"/Guard 0", std::nullopt},
      {L"/Guard", std::nullopt},
      {L"/Guard ", std::nullopt},
      {L"/Guard 12a", std::nullopt},
      {L"/Guard -5", std::nullopt},
      {L"/guard 12", std::nullopt},
      {L"/Guard 12 /StartupLock", std::nullopt},
      {L"/StartupLock", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "arguments [" << std::string(c.arguments.begin(), c.arguments.end()) << "]");
    EXPECT_EQ(ParseGuardArgument(c.arguments), c.pid);
  }
  EXPECT_EQ(ParseGuardArgument(GuardArgument(31337)), 31337u);
  EXPECT_TRUE(IsQuitArgument(L"/Quit"));
  EXPECT_TRUE(IsQuitArgument(L" /Quit "));
  EXPECT_FALSE(IsQuitArgument(L"/quit"));
  EXPECT_FALSE(IsQuitArgument(L"/Quit now"));
}
