#include "lockscreen/rules/IdleWatch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "core/rules/TextRules.h"

namespace {

class FakeIdle : public IdleDriver {
 public:
  explicit FakeIdle(LockStateFlags& state) : state_(state) {}
  int32_t idle = 0;
  bool held = false;
  std::vector<std::string> calls;
  int32_t GetIdleSeconds() override { return idle; }
  bool DisplayHeld() override { return held; }
  void AutoLockWaits(bool waiting) override { calls.push_back(waiting ? "Waits" : "NoLongerWaits"); }
  void AutoHideLockWindow() override {
    calls.push_back("AutoHide");
    state_.LockWindowHidden = true;
  }
  void LockScreen() override {
    calls.push_back("Lock");
    state_.IsLocked = true;
  }
  void TurnMonitorOff() override {
    calls.push_back("MonitorOff");
    state_.MonitorIsOff = true;
  }

 private:
  LockStateFlags& state_;
};

using Calls = std::vector<std::string>;

struct Flags {
  bool locked = false, hidden = false, monitorOff = false, autoLockDisabled = false, transition = false;
  int32_t base = 0;
};

}  // namespace

TEST(IdleTick, DecidesEachActionFromTheIdleTimeAndTheFlags) {
  const struct {
    const char* label;
    Flags flags;
    int32_t autoHide, autoLock, monitorOff;
    int32_t idle;
    bool alarm;
    Calls expected;
  } cases[] = {
      {"locked, 69 s idle after a base of 10, auto-hide 60: not yet",
       {true, false, false, false, false, 10},
       60,
       0,
       0,
       69,
       false,
       {}},
      {"locked, auto-hide reached", {true, false, false, false, false, 10}, 60, 0, 0, 70, false, {"AutoHide"}},
      {"auto-hide reached while the lock sequence runs: the fade waits",
       {true, false, false, false, true, 10},
       60,
       0,
       0,
       70,
       false,
       {}},
      {"already faded: not again", {true, true, false, false, false, 10}, 60, 0, 0, 500, false, {}},
      {"auto-hide 0: never", {true, false, false, false, false, 0}, 0, 0, 0, 100000, false, {}},
      {"unlocked: no auto-hide", {false, false, false, false, false, 0}, 60, 0, 0, 100, false, {}},
      {"unlocked, auto-lock 180 reached", {}, 0, 180, 0, 180, false, {"Lock"}},
      {"unlocked, auto-lock not yet", {}, 0, 180, 0, 179, false, {}},
      {"auto-lock disabled from the tray", {false, false, false, true, false, 0}, 0, 180, 0, 5000, false, {}},
      {"auto-lock 0: never", {}, 0, 0, 0, 5000, false, {}},
      {"locked: no second lock", {true, false, false, false, false, 0}, 0, 180, 0, 5000, false, {}},
      {"unlocked, monitor off reached", {}, 0, 0, 300, 300, false, {"MonitorOff"}},
      {"auto-lock and monitor off together: the lock counts already",
       {},
       0,
       180,
       300,
       300,
       false,
       {"Lock", "MonitorOff"}},
      {"tray switched auto-lock off: monitor stays on while unlocked",
       {false, false, false, true, false, 0},
       0,
       180,
       300,
       5000,
       false,
       {}},
      {"tray switched auto-lock off: monitor off while locked",
       {true, false, false, true, false, 0},
       0,
       180,
       300,
       5000,
       false,
       {"MonitorOff"}},
      {"monitor already off: not again", {true, false, true, false, false, 0}, 0, 0, 300, 5000, false, {}},
      {"during a lock sequence: monitor stays on", {true, false, false, false, true, 0}, 0, 0, 300, 5000, false, {}},
      {"during a lock sequence with auto-lock off", {true, false, false, true, true, 0}, 0, 0, 300, 5000, false, {}},
      {"monitor off 0: never", {true, false, false, false, false, 0}, 0, 0, 0, 100000, false, {}},
      {"siren: nothing at all", {true, false, false, false, false, 0}, 60, 180, 300, 100000, true, {}},
      {"siren while unlocked values would lock: nothing", {}, 60, 180, 300, 100000, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LockStateFlags state;
    state.IsLocked = c.flags.locked;
    state.LockWindowHidden = c.flags.hidden;
    state.MonitorIsOff = c.flags.monitorOff;
    state.AutoLockDisabled = c.flags.autoLockDisabled;
    state.LockTransition = c.flags.transition;
    state.LockIdleBase = c.flags.base;
    ConfigRecord config;
    config.AutoHideSeconds = c.autoHide;
    config.AutoLockSeconds = c.autoLock;
    config.MonitorOffSeconds = c.monitorOff;
    FakeIdle driver(state);
    driver.idle = c.idle;
    int32_t lastIdle = -7;
    IdleTick(c.alarm, config, state, lastIdle, driver);
    EXPECT_EQ(driver.calls, c.expected);
    EXPECT_EQ(lastIdle, c.alarm ? -7 : c.idle);
  }
}

// A program keeps the display on (held) or not, tick by tick (one a second);
// each case reads the input's idle seconds and the hold at every tick and
// lists what happened at which tick.
TEST(IdleTick, WaitsWhileAProgramKeepsTheDisplayOnAndCountsFromItsRelease) {
  // Ticks from..to (inclusive), the input idle running on from idleAt(from) one a second.
  struct Span {
    int32_t from, to, idleAtFrom;
    bool held;
  };
  const struct {
    const char* label;
    int32_t autoLock, monitorOff;
    bool locked, autoLockDisabled;
    std::vector<Span> spans;
    Calls expected;  // "Name@tick"
  } cases[] = {
      {"held an hour past both times: neither lock nor monitor-off", 180, 300, false, false,
       {{0, 3600, 0, true}}, {"Waits@0"}},
      {"never held: the lock at 180 s and the monitor at 300 s of input idle", 180, 300, false, false,
       {{0, 300, 0, false}}, {"Lock@180", "MonitorOff@300"}},
      {"let go after an hour: the lock 180 s later, the monitor 300 s later", 180, 300, false, false,
       {{0, 3599, 0, true}, {3600, 3900, 3600, false}}, {"Waits@0", "NoLongerWaits@3600", "Lock@3780",
                                                          "MonitorOff@3900"}},
      {"let go, then input after 100 s: the input's own count", 180, 0, false, false,
       {{0, 599, 0, true}, {600, 699, 600, false}, {700, 880, 0, false}}, {"Waits@0", "NoLongerWaits@600",
                                                                         "Lock@880"}},
      {"held again before the idle time after a release: waits again", 180, 0, false, false,
       {{0, 99, 0, true}, {100, 199, 100, false}, {200, 500, 200, true}, {501, 681, 501, false}},
       {"Waits@0", "NoLongerWaits@100", "Waits@200", "NoLongerWaits@501", "Lock@681"}},
      {"held briefly long after the last input: counting starts at the release", 60, 0, false, false,
       {{0, 49, 0, false}, {50, 50, 50, true}, {51, 112, 51, false}}, {"Waits@50", "NoLongerWaits@51",
                                                                      "Lock@111"}},
      {"auto-lock switched off in the tray: no waiting shown, monitor stays on", 180, 300, false, true,
       {{0, 3600, 0, true}}, {}},
      {"auto-lock 0: nothing waits; held, the monitor stays on", 0, 300, false, false,
       {{0, 3600, 0, true}}, {}},
      {"locked: a hold is not waited for, the monitor goes off on input idle", 180, 300, true, false,
       {{0, 400, 0, true}}, {"MonitorOff@300"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LockStateFlags state;
    state.IsLocked = c.locked;
    state.AutoLockDisabled = c.autoLockDisabled;
    ConfigRecord config;
    config.AutoHideSeconds = 0;
    config.AutoLockSeconds = c.autoLock;
    config.MonitorOffSeconds = c.monitorOff;
    FakeIdle driver(state);
    Calls calls;
    int32_t lastIdle = 0;
    for (const Span& span : c.spans) {
      for (int32_t t = span.from; t <= span.to; ++t) {
        driver.idle = span.idleAtFrom + (t - span.from);
        driver.held = span.held;
        driver.calls.clear();
        IdleTick(false, config, state, lastIdle, driver);
        for (const std::string& call : driver.calls) calls.push_back(call + "@" + std::to_string(t));
      }
    }
    EXPECT_EQ(calls, c.expected);
  }
}

TEST(IdleTick, AutoHideBaseDoesNotOverflow) {
  LockStateFlags state;
  state.IsLocked = true;
  state.LockIdleBase = 2147483000;
  ConfigRecord config;
  config.AutoHideSeconds = 2147483000;
  FakeIdle driver(state);
  driver.idle = 2147483647;
  int32_t lastIdle = 0;
  IdleTick(false, config, state, lastIdle, driver);
  EXPECT_TRUE(driver.calls.empty());
}

namespace {
class FakeFade : public FadeDriver {
 public:
  std::vector<int> alphas;
  int slept = 0;
  int pushMs = 0;  // how long one push takes on this screen
  int64_t now = 0;
  void SetWindowAlpha(uint8_t a) override {
    alphas.push_back(a);
    now += pushMs;
  }
  void Sleep(int ms) override {
    slept += ms;
    now += ms;
  }
  int64_t NowMs() override { return now; }
};
}  // namespace

TEST(FadeOutLockWindow, StepsDownTheFadeTableInThirtyTwoStepsOfThirtyMs) {
  std::array<int32_t, 33> fade{};
  for (int i = 0; i <= 32; ++i) fade[static_cast<std::size_t>(i)] = RoundHalfEven(i * 7.96875);
  LockStateFlags state;
  FakeFade driver;
  FadeOutLockWindow(fade, state, driver);
  ASSERT_EQ(driver.alphas.size(), 32u);
  EXPECT_EQ(driver.alphas[0], 247);
  EXPECT_EQ(driver.alphas[1], 239);
  EXPECT_EQ(driver.alphas[2], 231);
  EXPECT_EQ(driver.alphas[30], 8);
  EXPECT_EQ(driver.alphas[31], 0);
  EXPECT_EQ(driver.slept, 960);
  EXPECT_TRUE(state.LockWindowHidden);
}

TEST(FadeOutLockWindow, KeepsItsTimeOnASlowScreenBySkippingStepsButNeverTheLast) {
  std::array<int32_t, 33> fade{};
  for (int i = 0; i <= 32; ++i) fade[static_cast<std::size_t>(i)] = RoundHalfEven(i * 7.96875);
  for (int pushMs : {0, 29, 31, 45, 95, 400}) {
    LockStateFlags state;
    FakeFade driver;
    driver.pushMs = pushMs;
    FadeOutLockWindow(fade, state, driver);
    SCOPED_TRACE(pushMs);
    ASSERT_FALSE(driver.alphas.empty());
    EXPECT_EQ(driver.alphas.back(), 0) << "the window always ends invisible";
    EXPECT_TRUE(std::is_sorted(driver.alphas.rbegin(), driver.alphas.rend())) << "alpha only goes down";
    // Nominal 960 ms, kept unless one push takes more than half of it.
    EXPECT_GE(driver.now, 960);
    EXPECT_LE(driver.now, 2 * pushMs <= 960 ? 960 : 960 + 2 * pushMs);
    EXPECT_TRUE(state.LockWindowHidden);
  }
}
