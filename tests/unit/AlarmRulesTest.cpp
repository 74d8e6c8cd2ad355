#include "lockscreen/rules/AlarmRules.h"

#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <memory>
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

namespace {

// The program's side of the attempt log, as the lock keeps it: every report
// takes the window's alarm state into the log and hands a copy to the
// "shared state". At the report numbered `killAt` the program ends right
// after the copy (an exception stands for the kill).
struct Killed {};
class KeepingDriver : public FakeAlarmDriver {
 public:
  KeepingDriver(Window& w, AttemptLog& log, AttemptLog& shared) : w_(w), log_(log), shared_(shared) {}
  int reports = 0;
  int killAt = -1;
  int alertsRaised = 0;
  int sirenSeconds = 0;  // seconds the siren ran, counted on the second tick
  void WrongPatternCounted() override {
    CountWrongPattern(log_, 1000 + reports);
    Keep("Wrong");
  }
  void AlertRaised() override {
    log_.AlarmRaised = true;
    ++alertsRaised;
    Keep("Alert");
  }
  void SirenProgressed() override {
    ++sirenSeconds;
    Keep("Siren");
  }

 private:
  void Keep(const char* what) {
    calls.push_back(what);
    TakeAlarmState(log_, w_.Fields());
    shared_ = log_;
    if (reports++ == killAt) throw Killed{};
  }
  Window& w_;
  AttemptLog& log_;
  AttemptLog& shared_;
};

// What a run of wrong patterns ('W'), right ones ('R') and the siren's second
// ticks ('T') left behind, over every program that ran it.
struct Outcome {
  AttemptLog log;
  int alertsRaised = 0, sirenSeconds = 0, programs = 1, lockComputer = 0;
  bool unlocked = false;
};

Outcome RunAttempts(const std::string& script, int32_t threshold, int32_t mode, int killAt) {
  ConfigRecord config = Stored(threshold, mode);
  Outcome out;
  AttemptLog shared;
  Window w;
  LockStateFlags state;
  auto driver = std::make_unique<KeepingDriver>(w, out.log, shared);
  driver->killAt = killAt;
  auto relock = [&] {
    // A new program: a new window, the log as kept, the alarm resumed.
    out.alertsRaised += driver->alertsRaised;
    out.sirenSeconds += driver->sirenSeconds;
    for (const auto& call : driver->calls) out.lockComputer += call == "LockComputer";
    w = Window{};
    out.log = RestoredAttemptLog(shared, config);
    driver = std::make_unique<KeepingDriver>(w, out.log, shared);
    ++out.programs;
    ResumeAlarm(out.log, config, w.Fields(), *driver);
  };
  for (char step : script) {
    try {
      if (step == 'T') {
        if (w.AlarmActive) SirenSecondTick(w.Fields(), state, *driver);
      } else if (!w.AlarmActive) {  // the window takes no pattern during the siren
        out.unlocked = CheckPattern(step == 'R' ? kRight : kWrong, config, w.Fields(), *driver) || out.unlocked;
      }
    } catch (const Killed&) {
      relock();
    }
  }
  out.alertsRaised += driver->alertsRaised;
  out.sirenSeconds += driver->sirenSeconds;
  for (const auto& call : driver->calls) out.lockComputer += call == "LockComputer";
  return out;
}

}  // namespace

// Every change of the count, the alert and the siren is kept as it happens:
// a program killed at any of those moments and relocked goes on exactly as
// if it had never ended (the same count, one alert, the siren for its whole
// length, the count towards the next alert).
TEST(AttemptLogKept, ARelockAtAnyMomentGoesOnAsIfTheProgramHadNeverEnded) {
  const std::string siren = std::string(60, 'T');
  const struct {
    const char* label;
    std::string script;
    int32_t threshold, mode;
    int wrong, alerts, sirenSeconds, failCount;
  } cases[] = {
      {"two wrong", "WW", 3, kAlertSiren1, 2, 0, 0, 2},
      {"the siren, then one more", "WWW" + siren + "W", 3, kAlertSiren1, 4, 1, 60, 1},
      {"patterns during the siren are not taken", "WWW" + std::string(30, 'T') + "WW" + siren + "W", 3, kAlertSiren1, 4,
       1, 60, 1},
      {"threshold 1, two sirens", "W" + siren + "W" + siren, 1, kAlertSiren1, 2, 2, 120, 0},
      {"the Windows lock twice", "WWWW", 2, kAlertLockComputer, 4, 2, 0, 0},
      {"alert off: counted for the owner only", "WWWWW", 0, kAlertSiren1, 5, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const Outcome whole = RunAttempts(c.script, c.threshold, c.mode, -1);
    SCOPED_TRACE(c.label);
    EXPECT_EQ(whole.log.WrongCount, c.wrong);
    EXPECT_EQ(whole.alertsRaised, c.alerts);
    EXPECT_EQ(whole.log.AlarmRaised, c.alerts > 0);
    EXPECT_EQ(whole.sirenSeconds, c.sirenSeconds);
    EXPECT_EQ(whole.log.FailCount, c.failCount);
    EXPECT_EQ(whole.lockComputer, c.mode == kAlertLockComputer ? c.alerts : 0);
    for (int killAt = 0;; ++killAt) {
      SCOPED_TRACE(testing::Message() << "killed at report " << killAt);
      const Outcome relocked = RunAttempts(c.script, c.threshold, c.mode, killAt);
      if (relocked.programs == 1) break;  // fewer reports than that
      EXPECT_EQ(relocked.log.WrongCount, c.wrong);
      EXPECT_EQ(relocked.alertsRaised, c.alerts) << "an alert lost or raised twice";
      EXPECT_EQ(relocked.log.AlarmRaised, c.alerts > 0);
      EXPECT_EQ(relocked.sirenSeconds, c.sirenSeconds) << "the siren ran longer or shorter";
      EXPECT_EQ(relocked.log.FailCount, c.failCount);
      EXPECT_EQ(relocked.log.AlarmSeconds, 0);
      EXPECT_EQ(relocked.lockComputer, whole.lockComputer) << "the Windows lock lost";
    }
  }
}

TEST(AttemptLogKept, EachReportComesWithTheStateItChanged) {
  Window w;
  AttemptLog log, shared;
  KeepingDriver driver(w, log, shared);
  ConfigRecord config = Stored(2, kAlertSiren2);
  EXPECT_FALSE(CheckPattern(kWrong, config, w.Fields(), driver));
  EXPECT_EQ(shared.WrongCount, 1);
  EXPECT_EQ(shared.FailCount, 1);
  EXPECT_EQ(driver.calls, (Calls{"Wrong"}));
  // The second raises the siren: the count is kept at the threshold before
  // the alert, the siren before it waits its start.
  driver.calls.clear();
  EXPECT_FALSE(CheckPattern(kWrong, config, w.Fields(), driver));
  EXPECT_EQ(driver.calls, (Calls{"Wrong", "Alert", "TimersOn", "Sleep1000", "Play"}));
  EXPECT_EQ(shared.WrongCount, 2);
  EXPECT_EQ(shared.LastWrongTime, 1001);
  EXPECT_TRUE(shared.AlarmRaised);
  EXPECT_EQ(shared.FailCount, 0);
  EXPECT_EQ(shared.AlarmSeconds, 120);
  EXPECT_EQ(shared.AlarmElapsed, 0);
  // Each second of the siren, and its end.
  LockStateFlags state;
  SirenSecondTick(w.Fields(), state, driver);
  EXPECT_EQ(shared.AlarmElapsed, 1);
  for (int i = 0; i < 119; ++i) SirenSecondTick(w.Fields(), state, driver);
  EXPECT_EQ(shared.AlarmSeconds, 0);
  EXPECT_EQ(shared.AlarmElapsed, 0);
  EXPECT_TRUE(shared.AlarmRaised);
  // A right pattern is not a wrong one.
  driver.calls.clear();
  EXPECT_TRUE(CheckPattern(kRight, config, w.Fields(), driver));
  EXPECT_TRUE(driver.calls.empty());
}

TEST(ResumeAlarm, GoesOnWithTheCountTheSirenOrTheDueAlert) {
  const struct {
    const char* label;
    AttemptLog log;
    int32_t threshold, mode;
    Calls calls;
    int32_t failCount, alarmSeconds, alarmElapsed;
    bool active;
  } cases[] = {
      {"the count only", AttemptLog{2, 5, false, 2, 0, 0}, 3, kAlertSiren1, {}, 2, 0, 0, false},
      {"the siren at once, no start delay",
       AttemptLog{3, 5, true, 0, 60, 19},
       3,
       kAlertSiren1,
       {"TimersOn", "Play"},
       0,
       60,
       19,
       true},
      {"a due siren starts whole",
       AttemptLog{3, 5, false, 3, 0, 0},
       3,
       kAlertSiren2,
       {"TimersOn", "Sleep1000", "Play"},
       0,
       120,
       0,
       true},
      {"a due Windows lock", AttemptLog{3, 5, false, 3, 0, 0}, 3, kAlertLockComputer, {"LockComputer"}, 0, 0, 0, false},
      {"nothing", AttemptLog{}, 3, kAlertSiren1, {}, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ConfigRecord config = Stored(c.threshold, c.mode);
    FakeAlarmDriver driver;
    Window w;
    ResumeAlarm(c.log, config, w.Fields(), driver);
    EXPECT_EQ(driver.calls, c.calls);
    EXPECT_EQ(w.FailCount, c.failCount);
    EXPECT_EQ(w.AlarmSeconds, c.alarmSeconds);
    EXPECT_EQ(w.AlarmElapsed, c.alarmElapsed);
    EXPECT_EQ(w.AlarmActive, c.active);
  }
}
