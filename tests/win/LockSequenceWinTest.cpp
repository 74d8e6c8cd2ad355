// The lock sequence, the alarm and the idle watch on the real forms of this
// test program. The power actions go to a recording stand-in: nothing here
// locks the workstation, shuts down or switches a monitor off.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Forms.h"
#include "core/ImageCache.h"
#include "core/Win32Util.h"
#include "lockscreen/FrmPattern.h"
#include "lockscreen/rules/GridModel.h"
#include "session/FrmBackground.h"
#include "session/ModAdjustPrivilege.h"
#include "app/LockController.h"
#include "session/ModFunction.h"
#include "session/ModHookKeys.h"
#include "session/ShellControl.h"
#include "core/rules/LockState.h"
#include "core/Registry.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/win/LockScreenWorld.h"

namespace {

class RecordingPower : public PowerSystem {
 public:
  std::vector<std::string> calls;
  LONG adjustResult = 0;
  LONG AdjustPrivilege(ULONG, bool, bool) override {
    calls.push_back("Adjust");
    return adjustResult;
  }
  LONG ShutdownSystem(int action) override {
    calls.push_back("Shutdown(" + std::to_string(action) + ")");
    return 0;
  }
  bool LockWorkStation() override {
    calls.push_back("LockWorkStation");
    return true;
  }
  void Sleep(DWORD) override { calls.push_back("Sleep"); }
  LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM) override {
    calls.push_back(msg == WM_SYSCOMMAND && w == SC_MONITORPOWER ? "MonitorPower" : "SendMessage");
    target = hwnd;
    return 0;
  }
  HWND target = nullptr;
};

int32_t Policy(const wchar_t* key, const wchar_t* name) {
  const RegValue v = GetRegValue(key, name);
  return v.kind == RegValue::Kind::Number ? v.number : -1;
}

class LockSequenceWin : public LockScreenTest {
 protected:
  void SetUp() override {
    LockScreenTest::SetUp();
    savedConfig_ = Config;
    previousPower_ = SetPowerSystem(&power);
    previousSink_ = SetMessageSink([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
      messages.push_back(text);
      return IDOK;
    });
    Config.Effects = 0;
    Config.LockKeyboard = 0;
    Config.DisconnectNetwork = 0;
    Config.AutoHideSeconds = Config.AutoLockSeconds = Config.MonitorOffSeconds = 0;
  }
  void TearDown() override {
    if (LockState.IsLocked) LockScreen(false, false);
    Pattern().EnableTimer(static_cast<int>(FrmPattern::kTimer3), false);
    Pattern().EnableTimer(static_cast<int>(FrmPattern::kTimer4), false);
    Pattern().AlarmActive = false;
    Pattern().AlarmElapsed = 0;
    Pattern().FailCount = 0;
    SetKeyboardHook(false);
    ClearLockPolicies();
    HideShellWindows(false);
    SetPowerSystem(previousPower_ == &DefaultPowerSystem() ? nullptr : previousPower_);
    SetMessageSink(previousSink_);
    Config = savedConfig_;
    LockScreenTest::TearDown();
  }

  void StorePattern(std::vector<int32_t> dots) {
    for (std::size_t i = 1; i < kPatternLength; ++i) Config.Pattern[i] = 0;
    for (std::size_t i = 0; i < dots.size(); ++i) Config.Pattern[i + 1] = dots[i];
  }
  void Draw(std::vector<int32_t> dots) {
    Pattern().DrawnPattern.Reset(Grid.DotCount());
    for (int32_t d : dots) Pattern().DrawnPattern.Enter(d);
  }

  RecordingPower power;
  std::vector<std::wstring> messages;

 private:
  ConfigRecord savedConfig_;
  PowerSystem* previousPower_ = nullptr;
  MessageSink previousSink_;
};

}  // namespace

TEST_F(LockSequenceWin, LockAndUnlockDriveTheFormsTheHookAndThePolicies) {
  Config.Effects = 1;
  Config.LockKeyboard = -1;
  LockScreen(true, false);
  EXPECT_TRUE(LockState.IsLocked);
  EXPECT_FALSE(LockState.LockTransition);
  EXPECT_TRUE(IsWindowVisible(Cover().hwnd()));
  EXPECT_TRUE(Cover().Timer1Enabled());
  EXPECT_TRUE(IsWindowVisible(Pattern().hwnd()));
  EXPECT_EQ(Pattern().WindowAlpha(), 255);
  EXPECT_TRUE(KeyboardHookInstalled());
  EXPECT_EQ(Policy(kPolicySystemUserKey, L"DisableTaskmgr"), 1);
  EXPECT_EQ(Policy(kPolicySystemMachineKey, L"HideFastUserSwitching"), 1);
  EXPECT_EQ(Policy(kPolicyExplorerUserKey, L"NoLogoff"), 1);
  EXPECT_TRUE(e2e::WaitFor([&] { return GetForegroundWindow() == Pattern().hwnd(); }, 2000));

  LockState.MonitorIsOff = true;
  LockState.LockWindowHidden = true;
  LockScreen(false, false);
  EXPECT_FALSE(LockState.IsLocked);
  EXPECT_FALSE(LockState.LockTransition);
  EXPECT_FALSE(LockState.MonitorIsOff);
  EXPECT_FALSE(LockState.LockWindowHidden);
  EXPECT_FALSE(IsWindowVisible(Cover().hwnd()));
  EXPECT_FALSE(Cover().Timer1Enabled());
  EXPECT_FALSE(IsWindowVisible(Pattern().hwnd()));
  EXPECT_FALSE(KeyboardHookInstalled());
  EXPECT_EQ(Policy(kPolicySystemUserKey, L"DisableTaskmgr"), 0);
  EXPECT_EQ(Policy(kPolicySystemMachineKey, L"HideFastUserSwitching"), 0);
  EXPECT_EQ(Policy(kPolicyExplorerUserKey, L"NoLogoff"), 0);
}

TEST_F(LockSequenceWin, WithoutTheKeyboardLockTheHookStillGuardsTheShellsShortcuts) {
  LockScreen(true, true);
  EXPECT_TRUE(LockState.IsLocked);
  EXPECT_TRUE(KeyboardHookInstalled());
  LockScreen(false, false);
  EXPECT_FALSE(KeyboardHookInstalled());
}

TEST_F(LockSequenceWin, AlertModesFourAndFiveGoThroughThePowerActions) {
  StorePattern({1, 2, 3});
  Config.AlertThreshold = 1;
  LockScreen(true, true);
  const struct {
    const char* label;
    int32_t mode;
    LONG privilege;
    std::vector<std::string> calls;
    std::vector<std::wstring> messages;
  } cases[] = {
      {"lock the workstation", 4, 0, {"LockWorkStation"}, {}},
      {"shut down", 5, 0, {"Adjust", "Shutdown(0)"}, {}},
      {"shut down without the privilege", 5, static_cast<LONG>(0xC0000061), {"Adjust"}, {L"Quick shutdown PC error"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    power.calls.clear();
    power.adjustResult = c.privilege;
    messages.clear();
    Config.AlertMode = c.mode;
    Draw({3, 2, 1});
    EXPECT_FALSE(Pattern().CheckSecretPattern());
    EXPECT_EQ(power.calls, c.calls);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(Pattern().FailCount, 0);
    EXPECT_FALSE(Pattern().AlarmActive);
    EXPECT_TRUE(LockState.IsLocked);  // the pattern lock stays under whatever the system does
  }
  Draw({1, 2, 3});
  EXPECT_TRUE(Pattern().CheckSecretPattern());
}

TEST_F(LockSequenceWin, SirenFlashesTheIntrusionScreenAndEndsOnTheRestingPicture) {
  LockScreen(true, true);
  Pattern().ProcessAlertMode(1);
  ASSERT_TRUE(Pattern().AlarmActive);
  EXPECT_EQ(Pattern().AlarmSeconds, 60);
  const DotLayout& corner = Grid.LockDots[kAlarmPictureEntry];
  const int x = corner.Left + 85, y = corner.Top + 110;  // on the dome of the alarm picture
  auto tint = [&] {
    const uint32_t p = Pattern().Canvas().Pixel(x, y);
    const int r = (p >> 16) & 0xFF, b = p & 0xFF;
    return r > b + 60 ? 'R' : (b > r + 60 ? 'B' : '-');
  };
  std::string seen;
  for (int i = 0; i < 4; ++i) {
    Pattern().Timer4_Timer();
    seen += tint();
  }
  EXPECT_TRUE(seen == "BRBR" || seen == "RBRB") << seen;
  EXPECT_EQ(Pattern().WindowAlpha(), 255);

  for (int i = 0; i < 59; ++i) Pattern().Timer3_Timer();
  EXPECT_TRUE(Pattern().AlarmActive);
  LockState.LockIdleBase = -1;
  Pattern().Timer3_Timer();
  EXPECT_FALSE(Pattern().AlarmActive);
  EXPECT_EQ(Pattern().AlarmElapsed, 0);
  EXPECT_GE(LockState.LockIdleBase, 0);
  EXPECT_EQ(tint(), '-');
  // A flash already queued when the siren ended leaves the resting picture.
  Pattern().Timer4_Timer();
  EXPECT_EQ(tint(), '-');
}

TEST_F(LockSequenceWin, IdleWatchFadesTheWindowOutThenSwitchesTheMonitorOff) {
  LockScreen(true, true);
  Config.AutoHideSeconds = 1;
  Config.MonitorOffSeconds = 1;
  ASSERT_TRUE(e2e::WaitFor([] { return GetIdleSeconds() >= 1; }, 5000, 50)) << "someone keeps using the input";
  LockState.LockIdleBase = 0;
  Pattern().Timer1_Timer();
  EXPECT_TRUE(LockState.LockWindowHidden);
  EXPECT_EQ(Pattern().WindowAlpha(), 0);
  EXPECT_EQ(power.calls, (std::vector<std::string>{"Sleep", "MonitorPower"}));
  EXPECT_EQ(power.target, Pattern().hwnd());
  EXPECT_TRUE(LockState.MonitorIsOff);

  // Once off, not again until input clears the flag; a siren stops everything.
  power.calls.clear();
  Pattern().Timer1_Timer();
  EXPECT_TRUE(power.calls.empty());
  LockState.MonitorIsOff = false;
  Pattern().AlarmActive = true;
  Pattern().Timer1_Timer();
  EXPECT_TRUE(power.calls.empty());
}
