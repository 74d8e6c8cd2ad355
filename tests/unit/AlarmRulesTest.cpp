#include "lockscreen/rules/AlarmRules.h"

#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <string>
#include <vector>

#include "lockscreen/rules/GridModel.h"

namespace {

// Records what the alert does and keeps a fake clock that Sleep advances.
class FakeAlarmDriver : public AlarmDriver {
 public:
  std::vector<std::string> calls;
  bool timersOn = false;
  int64_t nowMs = 0;
  int32_t idle = 9;

  void EnableSirenTimers(bool on) override {
    timersOn = on;
    calls.push_back(on ? "TimersOn" : "TimersOff");
  }
  void Sleep(int ms) override {
    nowMs += ms;
    calls.push_back("Sleep" + std::to_string(ms));
  }
  void PlayAlarmSound() override { calls.push_back("Play"); }
  void StopAlarmSound() override { calls.push_back("Stop"); }
  void LockComputer() override { calls.push_back("LockComputer"); }
  void QuickShutdown() override { calls.push_back("QuickShutdown"); }
  void SaveConfig() override { calls.push_back("SaveConfig"); }
  int32_t GetIdleSeconds() override { return idle; }
  void PatternNormal() override { calls.push_back("PatternNormal"); }
};

using Calls = std::vector<std::string>;

struct Window {
  int32_t FailCount = 0, AlarmSeconds = 0, AlarmElapsed = 0;
  bool AlarmActive = false;
  AlarmFields Fields() { return {FailCount, AlarmSeconds, AlarmElapsed, AlarmActive}; }
};

// Stored pattern 1-2-3 on a 3x3 grid.
ConfigRecord Stored(int32_t threshold, int32_t mode) {
  ConfigRecord c;
  c.Pattern[1] = 1;
  c.Pattern[2] = 2;
  c.Pattern[3] = 3;
  c.AlertThreshold = threshold;
  c.AlertMode = mode;
  return c;
}

// Whether the drawn pattern matched the stored one (found before the judging).
constexpr bool kRight = true;
constexpr bool kWrong = false;

}  // namespace

TEST(CheckPattern, CountsWrongPatternsAndRaisesTheAlertOnTheThreshold) {
  // R = right pattern, W = wrong one; `alerts` = how many alerts were raised after each attempt.
  const struct {
    const char* label;
    int32_t threshold, mode;
    std::string attempts;
    std::vector<int32_t> failCounts;
    int alerts;
  } cases[] = {
      {"third wrong pattern raises the alert, count starts again", 3, kAlertLockComputer, "WWWW", {1, 2, 0, 1}, 1},
      {"a right pattern resets the count", 3, kAlertLockComputer, "WWRWW", {1, 2, 0, 1, 2}, 0},
      {"threshold 1: every wrong pattern", 1, kAlertLockComputer, "WW", {0, 0}, 2},
      {"threshold 0: nothing counted", 0, kAlertLockComputer, "WWWWWWWW", {0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"mode 0: nothing counted", 3, kAlertNone, "WWWWWWWW", {0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"negative threshold: nothing counted", -2, kAlertLockComputer, "WWW", {0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ConfigRecord config = Stored(c.threshold, c.mode);
    FakeAlarmDriver driver;
    Window w;
    w.FailCount = 0;
    for (std::size_t i = 0; i < c.attempts.size(); ++i) {
      const bool right = c.attempts[i] == 'R';
      EXPECT_EQ(CheckPattern(right ? kRight : kWrong, config, w.Fields(), driver), right);
      EXPECT_EQ(w.FailCount, c.failCounts[i]) << "after attempt " << i + 1;
    }
    int alerts = 0;
    for (const auto& call : driver.calls) alerts += call == "LockComputer";
    EXPECT_EQ(alerts, c.alerts);
  }
}

// The alerts of modes 4 and 5 can show a message ("Quick shutdown PC
// error"), whose loop delivers the next drag and so the next check while the
// alert still runs. That check starts counting anew: one wrong pattern never
// raises two alerts.
TEST(CheckPattern, ACheckReachedFromInsideTheAlertCountsAnew) {
  for (int32_t mode : {kAlertLockComputer, kAlertShutdown}) {
    SCOPED_TRACE(mode);
    ConfigRecord config = Stored(2, mode);
    Window w;
    struct Reentering : FakeAlarmDriver {
      std::function<void()> inside;
      void LockComputer() override {
        FakeAlarmDriver::LockComputer();
        if (inside) inside();
      }
      void QuickShutdown() override {
        FakeAlarmDriver::QuickShutdown();
        if (inside) inside();
      }
    } driver;
    int nested = 0;
    driver.inside = [&] {
      if (nested++ > 0) return;
      EXPECT_FALSE(CheckPattern(kWrong, config, w.Fields(), driver));
    };
    EXPECT_FALSE(CheckPattern(kWrong, config, w.Fields(), driver));
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_FALSE(CheckPattern(kWrong, config, w.Fields(), driver));
    EXPECT_EQ(driver.calls.size(), 1u) << "alerts raised: " << driver.calls.size();
    EXPECT_EQ(w.FailCount, 1) << "the wrong pattern drawn during the alert counts once";
  }
}

TEST(RaiseAlert, EachModeDoesItsOwnThing) {
  const struct {
    int32_t mode;
    int32_t seconds;  // siren length, 0 for none
    Calls calls;
  } cases[] = {
      {kAlertSiren1, 60, {"TimersOn", "Sleep1000", "Play"}},
      {kAlertSiren2, 120, {"TimersOn", "Sleep1000", "Play"}},
      {kAlertSiren3, 180, {"TimersOn", "Sleep1000", "Play"}},
      {kAlertLockComputer, 0, {"LockComputer"}},
      {kAlertShutdown, 0, {"QuickShutdown"}},
      {kAlertNone, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ConfigRecord config = Stored(3, c.mode);
    FakeAlarmDriver driver;
    Window w;
    RaiseAlert(c.mode, config, w.Fields(), driver);
    EXPECT_EQ(driver.calls, c.calls);
    EXPECT_EQ(w.AlarmActive, c.seconds > 0);
    EXPECT_EQ(w.AlarmSeconds, c.seconds);
    EXPECT_EQ(config.AlertMode, c.mode);
  }
}

TEST(RaiseAlert, OutOfRangeModeIsRepairedToOneAndSavedBeforeTheSiren) {
  for (int32_t mode : {7, 6, -1}) {
    SCOPED_TRACE(mode);
    ConfigRecord config = Stored(1, mode);
    FakeAlarmDriver driver;
    Window w;
    EXPECT_FALSE(CheckPattern(kWrong, config, w.Fields(), driver));
    if (mode < 0) {  // a negative mode counts nothing, so no alert arrives
      EXPECT_TRUE(driver.calls.empty());
      continue;
    }
    EXPECT_EQ(config.AlertMode, kAlertSiren1);
    EXPECT_EQ(driver.calls, (Calls{"SaveConfig", "TimersOn", "Sleep1000", "Play"}));
    EXPECT_EQ(w.AlarmSeconds, 60);
    EXPECT_EQ(w.FailCount, 0);
  }
  // Called directly with a negative mode, the repair applies as well.
  ConfigRecord config = Stored(1, -1);
  FakeAlarmDriver driver;
  Window w;
  RaiseAlert(-1, config, w.Fields(), driver);
  EXPECT_EQ(config.AlertMode, kAlertSiren1);
  EXPECT_EQ(driver.calls.front(), "SaveConfig");
}

namespace {

// Runs a siren on a fake clock: the flash tick every 470 ms and the second
// tick every 1000 ms, as long as the timers are on. Returns the countdown
// value of every flash frame and the colour it showed.
struct SirenRun {
  std::vector<int32_t> shown;
  std::vector<bool> red;
  int64_t endedAtMs = -1;
};

SirenRun RunSiren(int32_t mode, Window& w, LockStateFlags& state, FakeAlarmDriver& driver, bool& toggle) {
  ConfigRecord config = Stored(1, mode);
  RaiseAlert(mode, config, w.Fields(), driver);
  SirenRun run;
  const int64_t start = driver.nowMs;  // the timers started before the one-second wait; their ticks queue up
  int64_t nextFlash = start - 1000 + 470, nextSecond = start - 1000 + 1000;
  while (driver.timersOn && driver.nowMs < start + 400000) {
    if (nextFlash <= nextSecond) {
      driver.nowMs = std::max(driver.nowMs, nextFlash);
      const IntrusionFrame f = NextIntrusionFrame(toggle, SirenSecondsLeft(w.Fields()));
      run.shown.push_back(SirenSecondsLeft(w.Fields()));
      run.red.push_back(f.Red);
      nextFlash += 470;
    } else {
      driver.nowMs = std::max(driver.nowMs, nextSecond);
      SirenSecondTick(w.Fields(), state, driver);
      nextSecond += 1000;
    }
  }
  run.endedAtMs = driver.nowMs;
  return run;
}

}  // namespace

TEST(Siren, CountdownRunsFromTheFullLengthDownToOneThenTheRestingPicture) {
  for (int32_t mode : {kAlertSiren1, kAlertSiren2, kAlertSiren3}) {
    SCOPED_TRACE(mode);
    Window w;
    LockStateFlags state;
    state.LockIdleBase = -1;
    FakeAlarmDriver driver;
    driver.idle = 33;
    bool toggle = false;
    const SirenRun run = RunSiren(mode, w, state, driver, toggle);
    const int32_t length = mode * 60;
    ASSERT_FALSE(run.shown.empty());
    EXPECT_EQ(run.shown.front(), length);
    EXPECT_EQ(run.shown.back(), 1);
    for (std::size_t i = 1; i < run.shown.size(); ++i) {
      EXPECT_TRUE(run.shown[i] == run.shown[i - 1] || run.shown[i] == run.shown[i - 1] - 1) << i;
    }
    for (int32_t left = 1; left <= length; ++left) {
      EXPECT_NE(std::find(run.shown.begin(), run.shown.end(), left), run.shown.end()) << left << " never shown";
    }
    // Blue first, then red and blue in turn on every flash.
    for (std::size_t i = 0; i < run.red.size(); ++i) EXPECT_EQ(run.red[i], i % 2 == 1);
    // The end: sound off, timers off, idle base again, the resting picture.
    const Calls tail(driver.calls.end() - 3, driver.calls.end());
    EXPECT_EQ(tail, (Calls{"Stop", "TimersOff", "PatternNormal"}));
    EXPECT_FALSE(w.AlarmActive);
    EXPECT_EQ(w.AlarmElapsed, 0);
    EXPECT_EQ(state.LockIdleBase, 33);
    EXPECT_EQ(run.endedAtMs, 1000LL * length);  // counted from the timers' start
  }
}

TEST(Siren, AStrayTickAfterTheEndChangesNothing) {
  Window w;
  LockStateFlags state;
  FakeAlarmDriver driver;
  bool toggle = false;
  RunSiren(kAlertSiren1, w, state, driver, toggle);
  const std::size_t calls = driver.calls.size();
  SirenSecondTick(w.Fields(), state, driver);
  EXPECT_EQ(w.AlarmElapsed, 0);
  EXPECT_EQ(driver.calls.size(), calls);
  // The next siren counts its full length again.
  const SirenRun again = RunSiren(kAlertSiren1, w, state, driver, toggle);
  EXPECT_EQ(again.shown.front(), 60);
}

TEST(IntrusionFrame, TextsAndAlternatingPictures) {
  bool toggle = false;
  const IntrusionFrame a = NextIntrusionFrame(toggle, 57);
  EXPECT_EQ(a.Title, L"入 侵 警 报 !");
  EXPECT_EQ(a.Countdown, L"系统已被锁定，距离解锁还剩 57 秒");
  EXPECT_FALSE(a.Red);
  EXPECT_TRUE(toggle);
  EXPECT_TRUE(NextIntrusionFrame(toggle, 120).Red);
  EXPECT_EQ(NextIntrusionFrame(toggle, 120).Countdown, L"系统已被锁定，距离解锁还剩 120 秒");
}
