// The program's idle watch and away locks on the real forms of this test
// program, with what Windows reports about power (a program keeping the
// display on, Modern Standby) and the power actions replaced: nothing here
// switches a monitor off or locks the workstation.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/LockController.h"
#include "app/ModHook.h"
#include "core/rules/LockState.h"
#include "session/FrmBackground.h"
#include "session/ModAdjustPrivilege.h"
#include "session/ModFunction.h"
#include "session/PowerState.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/win/LockScreenWorld.h"

namespace {

class FakePowerState : public PowerState {
 public:
  bool held = false;
  bool modernStandby = false;
  bool DisplayHeld() override { return held; }
  bool ModernStandby() override { return modernStandby; }
};

class MonitorPowerRecorder : public PowerSystem {
 public:
  int monitorOffs = 0;
  LONG AdjustPrivilege(ULONG, bool, bool) override { return 0; }
  LONG ShutdownSystem(int) override { return 0; }
  bool LockWorkStation() override { return true; }
  void Sleep(DWORD) override {}
  LRESULT SendMessage(HWND, UINT msg, WPARAM w, LPARAM) override {
    if (msg == WM_SYSCOMMAND && w == SC_MONITORPOWER) ++monitorOffs;
    return 0;
  }
};

class AwayWin : public PlainLockTest {
 protected:
  void SetUp() override {
    PlainLockTest::SetUp();
    previousState_ = SetPowerState(&state);
    previousPower_ = SetPowerSystem(&power);
  }
  void TearDown() override {
    if (LockState.IsLocked) LockScreen(false, false);
    SetPowerSystem(previousPower_ == &DefaultPowerSystem() ? nullptr : previousPower_);
    SetPowerState(previousState_ == &DefaultPowerState() ? nullptr : previousState_);
    PlainLockTest::TearDown();
  }
  // Idle ticks (the pattern window's one-second timer) until the condition holds.
  bool TickUntil(const std::function<bool()>& condition, int timeoutMs) {
    return e2e::WaitFor(
        [&] {
          Pattern().Timer1_Timer();
          return condition();
        },
        timeoutMs, 100);
  }

  FakePowerState state;
  MonitorPowerRecorder power;

 private:
  PowerState* previousState_ = nullptr;
  PowerSystem* previousPower_ = nullptr;
};

TEST_F(AwayWin, IdleWatchWaitsWhileTheDisplayIsHeldAndCountsFromItsRelease) {
  // Idle time is read in whole seconds, once a second: a time of n seconds
  // comes between n - 1 and n + 1 seconds after the release.
  Config.AutoLockSeconds = 2;
  Config.MonitorOffSeconds = 3;
  state.held = true;
  // Held past both times: unlocked, the monitor on, the tray says the lock waits.
  ASSERT_TRUE(e2e::WaitFor([] { return GetIdleSeconds() >= 4; }, 9000, 50)) << "someone keeps using the input";
  Pattern().Timer1_Timer();
  EXPECT_FALSE(LockState.IsLocked);
  EXPECT_EQ(power.monitorOffs, 0);
  EXPECT_TRUE(LockState.AutoLockWaits);

  // Let go: the lock one idle time later, not at once; the monitor after its own time.
  state.held = false;
  Pattern().Timer1_Timer();
  const DWORD released = GetTickCount();
  EXPECT_FALSE(LockState.IsLocked) << "locked at the release, from the input's idle time";
  EXPECT_FALSE(LockState.AutoLockWaits);
  ASSERT_TRUE(TickUntil([] { return LockState.IsLocked; }, 5000)) << "no lock after the release";
  const DWORD lockedAfter = GetTickCount() - released;
  EXPECT_GE(lockedAfter, 950u);  // the tick's wait above bounds it from above
  EXPECT_EQ(power.monitorOffs, 0) << "the monitor went off with the lock";
  ASSERT_TRUE(TickUntil([&] { return power.monitorOffs > 0; }, 5000)) << "the monitor stayed on";
  EXPECT_GE(GetTickCount() - released, 1950u);
}

// The away locks come through the cover's window procedure (the hotkey
// window's subclass in the program).
class AwayMessagesWin : public AwayWin {
 protected:
  void SetUp() override {
    AwayWin::SetUp();
    InstallHotkeys(Cover().hwnd());
  }
  void TearDown() override {
    if (LockState.IsLocked) LockScreen(false, false);
    RemoveHotkeys();
    AwayWin::TearDown();
  }
  LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam = 0) { return SendMessageW(Cover().hwnd(), msg, wParam, lParam); }
};

TEST_F(AwayMessagesWin, DisplayOffLocksOnlyWithModernStandby) {
  DWORD off = 0;
  POWERBROADCAST_SETTING setting{};
  setting.PowerSetting = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
  setting.DataLength = sizeof(DWORD);
  CopyMemory(setting.Data, &off, sizeof(off));
  EXPECT_EQ(Send(WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&setting)), TRUE);
  EXPECT_FALSE(LockState.IsLocked) << "a display timeout locked a machine without Modern Standby";
  state.modernStandby = true;
  Send(WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&setting));
  EXPECT_TRUE(LockState.IsLocked && !LockState.LockTransition);
  EXPECT_TRUE(IsWindowVisible(Cover().hwnd()));
}

// An announcement while an unlock runs its closing blinds: the cover stays,
// the desktop is not shown again, and the unlock ends locked.
TEST_F(AwayMessagesWin, SleepAnnouncedDuringTheUnlockEndsLocked) {
  Config.Effects = 1;
  LockScreen(true, true);
  ASSERT_TRUE(LockState.IsLocked);
  // Dispatched from the first message pump of the unlock.
  PostMessageW(Cover().hwnd(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
  LockScreen(false, false);
  EXPECT_TRUE(LockState.IsLocked && !LockState.LockTransition) << "the unlock ended unlocked";
  EXPECT_TRUE(IsWindowVisible(Cover().hwnd()));
}

}  // namespace
