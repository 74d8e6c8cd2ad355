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
      // Exit from the tray, the uninstaller: the guard ends with the program while not locked;
      // while locked only the system ending the session ends it.
      {{true, false, false}, true, GuardAction::EndGuard},
      {{true, true, false}, true, GuardAction::Relock},  // a stand-down while locked is not taken
      {{true, true, true}, true, GuardAction::EndGuard},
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
  EXPECT_TRUE(RestartGuardOnGuardEnd({true, true, false}, false));    // a stand-down while locked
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

TEST(SilenceMs, CountedFromTheLastAnswerOrTheEndOfAnAnnouncedPause) {
  const struct {
    uint32_t now, lastAnswer, pauseUntil, expected;
  } cases[] = {
      {5000, 4000, 0, 1000},               // no pause announced
      {5000, 4000, 3000, 1000},            // a pause over before the last answer
      {5000, 4000, 4700, 300},             // the check's 700 ms pause
      {4500, 4000, 4700, 0},               // within the pause
      {9000, 4000, 60000, 3000},           // an announced pause counts 2 s at most
      {100, 0xFFFFFF00u, 0x00000100u, 0},  // across the tick's wrap, within the pause
      {0x00000500u, 0xFFFFFF00u, 0x00000100u, 0x400u},
      {3999, 4000, 0, 0},                  // an answer newer than the reading
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SilenceMs(c.now, c.lastAnswer, c.pauseUntil), c.expected)
        << c.now << " " << c.lastAnswer << " " << c.pauseUntil;
  }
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

TEST(GuardSwitches, TheHandoffNamesTwoHandlesAndKeepsTheRest) {
  struct Expected {
    uint32_t peer, state;
    std::wstring rest;
  };
  const struct {
    std::wstring arguments;
    const wchar_t* switchName;
    std::optional<Expected> handoff;
  } cases[] = {
      {L"/Guard 12 16", kGuardSwitch, Expected{12, 16, L""}},
      {L"  /Guard 7 8  ", kGuardSwitch, Expected{7, 8, L""}},
      {std::wstring(L"/Guard 42 44\0junk", 17), kGuardSwitch, Expected{42, 44, L""}},
      {L"/Guard 4294967295 1", kGuardSwitch, Expected{4294967295u, 1, L""}},
      {L"/Guarded 12 16 /StartupLock", kGuardedSwitch, Expected{12, 16, L"/StartupLock"}},
      {L"/Guarded 12 16", kGuardedSwitch, Expected{12, 16, L""}},
      {L"/Guard 4294967296 1", kGuardSwitch, std::nullopt},  // past 32 bits
      {L"/Guard 0 4", kGuardSwitch, std::nullopt},
      {L"/Guard 4", kGuardSwitch, std::nullopt},  // the old form: a pid alone
      {L"/Guard", kGuardSwitch, std::nullopt},
      {L"/Guard 12a 4", kGuardSwitch, std::nullopt},
      {L"/Guard -5 4", kGuardSwitch, std::nullopt},
      {L"/Guard 4  8", kGuardSwitch, std::nullopt},
      {L"/guard 12 16", kGuardSwitch, std::nullopt},
      {L"/Guarded 12 16", kGuardSwitch, std::nullopt},
      {L"/Guard 12 16", kGuardedSwitch, std::nullopt},
      {L"/Guard 12 16x", kGuardSwitch, std::nullopt},
      {L"/StartupLock", kGuardedSwitch, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "arguments [" << std::string(c.arguments.begin(), c.arguments.end()) << "]");
    const auto handoff = ParseHandoff(c.arguments, c.switchName);
    ASSERT_EQ(handoff.has_value(), c.handoff.has_value());
    if (!handoff) continue;
    EXPECT_EQ(handoff->peer, c.handoff->peer);
    EXPECT_EQ(handoff->state, c.handoff->state);
    EXPECT_EQ(handoff->rest, c.handoff->rest);
  }
  const auto back = ParseHandoff(HandoffArgument(kGuardedSwitch, 31337, 12, L"/StartupLock"), kGuardedSwitch);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->peer, 31337u);
  EXPECT_EQ(back->state, 12u);
  EXPECT_EQ(back->rest, L"/StartupLock");
  EXPECT_TRUE(IsQuitArgument(L"/Quit"));
  EXPECT_TRUE(IsQuitArgument(L" /Quit "));
  EXPECT_FALSE(IsQuitArgument(L"/quit"));
  EXPECT_FALSE(IsQuitArgument(L"/Quit now"));
}
