/*
 * These tests check the order of driver calls that RunLockSequence makes for a lock and an unlock
 * under each option, and the lock flags it keeps. RecordingDriver logs each call by name, together
 * with IsLocked and LockTransition as they are at that call. It can also run a callback from
 * PumpMessages, so a test can dispatch an idle tick or a nested lock request from inside the
 * sequence. kCases gives the expected step names for each option set; the tests run each case on a
 * fresh LockStateFlags, set to locked for unlock cases. Further tests cover the idle base, the
 * flags an unlock clears, and LockOptionsOf.
 */
#include "session/rules/LockSequence.h"

#include "lockscreen/rules/IdleWatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One recorded call, with the flags as they were when it was made.
struct Step {
  std::string name;
  bool isLocked;
  bool transition;
};

// Records every call with the lock flags as they were at that moment.
class RecordingDriver : public LockDriver {
 public:
  // The flags are held by reference, so Add sees the changes RunLockSequence makes to the same
  // object.
  explicit RecordingDriver(LockStateFlags& state) : state_(state) {}
  std::vector<Step> steps;
  // Returned by every GetIdleSeconds call; the lock's idle base is taken from it.
  int32_t idleSeconds = 42;
  // Runs after each Pump is logged, standing for the messages dispatched during the sequence.
  std::function<void()> onPump;

  // Only the names are compared with the expected lists; the flags are checked separately.
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (const auto& s : steps) n.push_back(s.name);
    return n;
  }

  void ShowCover() override { Add("ShowCover"); }
  void EnableCoverTimer(bool on) override { Add(on ? "CoverTimerOn" : "CoverTimerOff"); }
  void BuildBlindStrips() override { Add("BuildBlindStrips"); }
  void PumpMessages() override {
    Add("Pump");
    if (onPump) onPump();
  }
  void LockEffectShow() override { Add("LockEffectShow"); }
  void IniBackground() override { Add("IniBackground"); }
  void HideShellWindows(bool hide) override { Add(hide ? "HideShell" : "ShowShell"); }
  void SetKeyboardHook(bool on, bool all) override { Add(on ? (all ? "HookOnAll" : "HookOnShell") : "HookOff"); }
  void ApplyLockPolicies() override { Add("ApplyPolicies"); }
  void ClearLockPolicies() override { Add("ClearPolicies"); }
  void ShowPatternWindow() override { Add("ShowPattern"); }
  int32_t GetIdleSeconds() override {
    Add("IdleSeconds");
    return idleSeconds;
  }
  void HangUpConnections() override { Add("HangUp"); }
  void HidePatternWindow() override { Add("HidePattern"); }
  void IniEffectShow() override { Add("IniEffectShow"); }
  void MakeCoverTopmost() override { Add("CoverTopmost"); }
  void PrepareUnlockEffect() override { Add("PrepareUnlockEffect"); }
  void UnlockEffectShow() override { Add("UnlockEffectShow"); }
  void HideCover() override { Add("HideCover"); }

 private:
  // Takes a snapshot of both flags at the moment of the call.
  void Add(const char* name) { steps.push_back({name, state_.IsLocked, state_.LockTransition}); }
  LockStateFlags& state_;
};

using Names = std::vector<std::string>;

// noEffect only changes lock cases; the unlock cases show it has no effect there.
struct SequenceCase {
  const char* label;
  bool lock;
  bool noEffect;
  LockOptions options;  // Effects, LockKeyboard, DisconnectNetwork
  Names expected;
};

// In every lock case, IdleSeconds comes first and again after the last Pump, with HangUp last when
// DisconnectNetwork is set. Effects adds BuildBlindStrips, Pump and LockEffectShow before
// IniBackground unless noEffect is set. LockKeyboard only changes HookOnShell to HookOnAll. With
// Effects, an unlock adds IniEffectShow through UnlockEffectShow after HidePattern.
const SequenceCase kCases[] = {
    {"lock, everything off",
     true,
     false,
     {false, false, false},
     {"IdleSeconds", "ShowCover", "CoverTimerOn", "IniBackground", "HideShell", "HookOnShell", "ApplyPolicies",
      "ShowPattern", "Pump", "IdleSeconds"}},
    {"lock, effects on: blinds before the resting picture and the shell is hidden",
     true,
     false,
     {true, false, false},
     {"IdleSeconds", "ShowCover", "CoverTimerOn", "BuildBlindStrips", "Pump", "LockEffectShow", "IniBackground",
      "HideShell", "HookOnShell", "ApplyPolicies", "ShowPattern", "Pump", "IdleSeconds"}},
    {"lock at start-up (NoEffect) with effects on: no blinds",
     true,
     true,
     {true, false, false},
     {"IdleSeconds", "ShowCover", "CoverTimerOn", "IniBackground", "HideShell", "HookOnShell", "ApplyPolicies",
      "ShowPattern", "Pump", "IdleSeconds"}},
    {"lock, keyboard lock: hook after the shell is hidden, before the policies",
     true,
     false,
     {false, true, false},
     {"IdleSeconds", "ShowCover", "CoverTimerOn", "IniBackground", "HideShell", "HookOnAll", "ApplyPolicies",
      "ShowPattern", "Pump", "IdleSeconds"}},
    {"lock, dial-up hang-up: after the idle base",
     true,
     false,
     {false, false, true},
     {"IdleSeconds", "ShowCover", "CoverTimerOn", "IniBackground", "HideShell", "HookOnShell", "ApplyPolicies",
      "ShowPattern", "Pump", "IdleSeconds", "HangUp"}},
    {"lock, everything on",
     true,
     false,
     {true, true, true},
     {"IdleSeconds", "ShowCover", "CoverTimerOn", "BuildBlindStrips", "Pump", "LockEffectShow", "IniBackground",
      "HideShell", "HookOnAll", "ApplyPolicies", "ShowPattern", "Pump", "IdleSeconds", "HangUp"}},
    {"unlock, everything off",
     false,
     false,
     {false, false, false},
     {"HidePattern", "ShowShell", "HookOff", "ClearPolicies", "CoverTimerOff", "HideCover"}},
    {"unlock, effects on: closing blinds while the cover still hides the desktop",
     false,
     false,
     {true, false, false},
     {"HidePattern", "IniEffectShow", "CoverTopmost", "PrepareUnlockEffect", "Pump", "UnlockEffectShow", "ShowShell",
      "HookOff", "ClearPolicies", "CoverTimerOff", "HideCover"}},
    {"unlock ignores NoEffect: the blinds depend on Effects alone",
     false,
     true,
     {true, false, false},
     {"HidePattern", "IniEffectShow", "CoverTopmost", "PrepareUnlockEffect", "Pump", "UnlockEffectShow", "ShowShell",
      "HookOff", "ClearPolicies", "CoverTimerOff", "HideCover"}},
    {"unlock, keyboard lock: hook removed after the shell is back, as without it",
     false,
     false,
     {false, true, false},
     {"HidePattern", "ShowShell", "HookOff", "ClearPolicies", "CoverTimerOff", "HideCover"}},
    {"unlock never hangs up",
     false,
     false,
     {true, true, true},
     {"HidePattern", "IniEffectShow", "CoverTopmost", "PrepareUnlockEffect", "Pump", "UnlockEffectShow", "ShowShell",
      "HookOff", "ClearPolicies", "CoverTimerOff", "HideCover"}},
};

}  // namespace

TEST(LockSequence, StepOrderForEachOptionThatChangesIt) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    LockStateFlags state;
    // Unlock cases start locked so that the sequence has a lock to undo.
    if (!c.lock) state.IsLocked = true;
    RecordingDriver driver(state);
    RunLockSequence(c.lock, c.noEffect, c.options, state, driver);
    EXPECT_EQ(driver.Names(), c.expected);
  }
}

TEST(LockSequence, FlagsDuringEveryStep) {
  // LockTransition holds through every step, the message pumps included, so
  // a hotkey dispatched there is ignored; IsLocked changes before the first step.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    LockStateFlags state;
    if (!c.lock) state.IsLocked = true;
    RecordingDriver driver(state);
    RunLockSequence(c.lock, c.noEffect, c.options, state, driver);
    for (const auto& step : driver.steps) {
      SCOPED_TRACE(step.name);
      EXPECT_TRUE(step.transition);
      EXPECT_EQ(step.isLocked, c.lock);
    }
    // After the sequence, LockTransition is clear again and IsLocked holds the requested state.
    EXPECT_FALSE(state.LockTransition);
    EXPECT_EQ(state.IsLocked, c.lock);
  }
}

TEST(LockSequence, LockTakesTheIdleBaseAfterThePatternWindowIsUp) {
  LockStateFlags state;
  state.LockIdleBase = -5;
  RecordingDriver driver(state);
  driver.idleSeconds = 17;
  RunLockSequence(true, false, {}, state, driver);
  // The last GetIdleSeconds call comes after ShowPattern and the second Pump, and its 17 replaces
  // the earlier -5.
  EXPECT_EQ(state.LockIdleBase, 17);
}

// The idle watch ticks from the messages the lock pumps during the blinds.
// It must see the new lock's idle base there, or it fades the pattern window
// out as soon as the lock is done (the base of an earlier lock is long past).
TEST(LockSequence, AnIdleTickPumpedDuringTheLockDoesNotFadeThePatternWindow) {
  // Counts auto-hide requests; the other actions do nothing, and the display is never held.
  class Idle : public IdleDriver {
   public:
    int32_t idle = 0;
    int hides = 0;
    int32_t GetIdleSeconds() override { return idle; }
    void AutoHideLockWindow() override { ++hides; }
    void LockScreen() override {}
    void TurnMonitorOff() override {}
    bool DisplayHeld() override { return false; }
    void AutoLockWaits(bool) override {}
  };
  ConfigRecord config;
  // A 30-second threshold, which the tick at 630 reaches against a base of 600.
  config.AutoHideSeconds = 30;
  config.AutoLockSeconds = 0;
  config.MonitorOffSeconds = 0;
  LockStateFlags state;
  state.LockIdleBase = 0;  // taken at the last activity of an earlier lock
  RecordingDriver driver(state);
  driver.idleSeconds = 600;  // auto-lock after ten minutes without input
  Idle idle;
  idle.idle = 600;
  int32_t lastIdle = 0;
  // Each Pump in the sequence runs an idle tick, as a timer message would.
  driver.onPump = [&] { IdleTick(false, config, state, lastIdle, idle); };
  RunLockSequence(true, false, {true, false, false}, state, driver);
  // The first GetIdleSeconds call comes before any Pump, so both pumped ticks already see a base
  // of 600 and 0 seconds elapsed.
  EXPECT_EQ(idle.hides, 0);
  EXPECT_EQ(state.LockIdleBase, 600);
  // Thirty seconds later the window fades as it should.
  state.LockWindowHidden = false;
  idle.idle = 630;
  // 630 - 600 = 30 reaches AutoHideSeconds, so this tick hides the window once.
  IdleTick(false, config, state, lastIdle, idle);
  EXPECT_EQ(idle.hides, 1);
}

TEST(LockSequence, UnlockClearsMonitorOffAndHiddenWindowEvenWhenSetDuringTheLock) {
  LockStateFlags state;
  state.IsLocked = true;
  state.MonitorIsOff = true;
  state.LockWindowHidden = true;
  state.AutoLockDisabled = true;
  RecordingDriver driver(state);
  // This unlock runs with effects, so the pumps and the closing blinds happen while the flags are
  // still set.
  RunLockSequence(false, false, {true, true, false}, state, driver);
  EXPECT_FALSE(state.IsLocked);
  EXPECT_FALSE(state.MonitorIsOff);
  EXPECT_FALSE(state.LockWindowHidden);
  EXPECT_TRUE(state.AutoLockDisabled);  // the tray's switch is not part of the lock
}

TEST(LockSequence, LockRequestWhileLockedOrInsideASequenceDoesNothing) {
  {
    SCOPED_TRACE("already locked");
    LockStateFlags state;
    state.IsLocked = true;
    RecordingDriver driver(state);
    RunLockSequence(true, false, {true, true, true}, state, driver);
    EXPECT_TRUE(driver.steps.empty());
    EXPECT_TRUE(state.IsLocked);
  }
  {
    SCOPED_TRACE("a lock request dispatched from the sequence's own message pump");
    LockStateFlags state;
    RecordingDriver driver(state);
    int nested = 0;
    // A nested request arrives with LockTransition set and IsLocked already true, so it adds
    // nothing to the log.
    driver.onPump = [&] {
      ++nested;
      RunLockSequence(true, false, {true, true, true}, state, driver);
    };
    RunLockSequence(true, false, {true, false, false}, state, driver);
    // Both Pumps of the outer sequence ran the callback.
    EXPECT_EQ(nested, 2);
    EXPECT_EQ(driver.Names(), (Names{"IdleSeconds", "ShowCover", "CoverTimerOn", "BuildBlindStrips", "Pump",
                                     "LockEffectShow", "IniBackground", "HideShell", "HookOnShell", "ApplyPolicies",
                                     "ShowPattern", "Pump", "IdleSeconds"}));
  }
}

// A default ConfigRecord gives Effects off, and any non-zero field, -1 included, turns its option
// on.
TEST(LockSequence, OptionsAreOnWhenNonZero) {
  ConfigRecord config;
  EXPECT_FALSE(LockOptionsOf(config).Effects);
  config.Effects = -1;
  config.LockKeyboard = 1;
  config.DisconnectNetwork = 2;
  const LockOptions o = LockOptionsOf(config);
  EXPECT_TRUE(o.Effects);
  EXPECT_TRUE(o.LockKeyboard);
  EXPECT_TRUE(o.DisconnectNetwork);
}
