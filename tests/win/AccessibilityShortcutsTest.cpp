// The accessibility shortcuts through the real lock and unlock. The system
// calls go to a stand-in (the machine's settings are never changed); the
// record of what the user had is the real registry value. One case runs on
// the real system calls and checks that a lock and unlock leave them as
// they were.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/Forms.h"
#include "app/LockController.h"
#include "core/Registry.h"
#include "core/rules/LockState.h"
#include "session/AccessibilityShortcuts.h"
#include "session/ShellControl.h"
#include "tests/win/KnownState.h"
#include "tests/win/LockScreenWorld.h"

namespace {

// The system's flags in memory; the record in the registry as in the program.
class FakeSystemShortcuts : public SystemShortcuts {
 public:
  ShortcutFlags system;
  bool Read(ShortcutFlags& flags) override {
    flags = system;
    return true;
  }
  bool Write(const ShortcutFlags&, const ShortcutFlags& wanted) override {
    system = wanted;
    return true;
  }
};

// SKF_STICKYKEYSON | SKF_AVAILABLE with the shortcut, and so on.
constexpr ShortcutFlags kUser{0x3 | kShortcutActive, 0x2 | kShortcutActive, 0x2 | kShortcutActive,
                              0x2 | kShortcutActive, 0x2 | kShortcutActive};

bool AnyShortcutOn(const ShortcutFlags& f) {
  return ((f.StickyKeys | f.FilterKeys | f.ToggleKeys | f.HighContrast | f.MouseKeys) & kShortcutActive) != 0;
}

class AccessibilityShortcutsWin : public LockScreenTest {
 protected:
  // The lock hides the shell windows and the unlock shows them: put back as they were.
  ShellWindowsKept shellWindows_;

  void SetUp() override {
    LockScreenTest::SetUp();
    savedConfig_ = Config;
    Config.Effects = Config.LockKeyboard = Config.DisconnectNetwork = 0;
    Config.AutoHideSeconds = Config.AutoLockSeconds = Config.MonitorOffSeconds = 0;
    DeleteRegValue(kAppRegistryKey, kShortcutRecordValue);
    fake.system = kUser;
    previous_ = SetShortcutSystem(&fake);
  }
  void TearDown() override {
    if (LockState.IsLocked) LockScreen(false, false);
    ClearLockPolicies();
    SetShortcutSystem(previous_);
    DeleteRegValue(kAppRegistryKey, kShortcutRecordValue);
    Config = savedConfig_;
    LockScreenTest::TearDown();
  }
  std::wstring Record() const { return GetRegValue(kAppRegistryKey, kShortcutRecordValue).Trimmed(); }

  FakeSystemShortcuts fake;

 private:
  ShortcutSystem* previous_ = nullptr;
  ConfigRecord savedConfig_;
};

}  // namespace

TEST_F(AccessibilityShortcutsWin, OffWhileLockedAndBackAsTheUserHadThemAtTheUnlock) {
  LockScreen(true, true);
  ASSERT_TRUE(LockState.IsLocked);
  EXPECT_FALSE(AnyShortcutOn(fake.system));
  EXPECT_EQ(fake.system, WithShortcutsOff(kUser)) << "only the shortcut flags change";
  EXPECT_EQ(Record(), L"7,6,6,6,6");

  LockScreen(false, false);
  EXPECT_EQ(fake.system, kUser);
  EXPECT_EQ(Record(), L"") << "the record outlived the unlock";
}

// The program ended while locked (killed, crashed): the system keeps the
// lock's settings and the record stays. The repair ("/Fix") and the next
// start clear the lock's traces through ClearLockPolicies, which puts back
// the user's settings; a lock before that keeps the user's record.
TEST_F(AccessibilityShortcutsWin, AfterAnAbnormalEndTheRepairPutsBackTheUsersSettings) {
  LockScreen(true, true);
  ASSERT_EQ(Record(), L"7,6,6,6,6");
  // As after the end: the system as the lock left it, the record in the registry.
  const ShortcutFlags lockedSystem = fake.system;
  App::Forms.Lock->StopHoldingPolicies();  // the ended process holds nothing
  LockState = LockStateFlags{};
  FakeSystemShortcuts nextProcess;
  nextProcess.system = lockedSystem;
  SetShortcutSystem(&nextProcess);

  ApplyLockPolicies();  // a start-up lock before any repair
  EXPECT_EQ(Record(), L"7,6,6,6,6");
  ClearLockPolicies();  // the repair
  EXPECT_EQ(nextProcess.system, kUser);
  EXPECT_EQ(Record(), L"");
  SetShortcutSystem(&fake);
  App::Forms.Lock->LockScreen(false, false);  // the first process's windows down again
}

TEST_F(AccessibilityShortcutsWin, TheRealSystemIsLeftAsItWas) {
  SetShortcutSystem(nullptr);
  SystemShortcuts real;
  ShortcutFlags before;
  if (!real.Read(before)) GTEST_SKIP() << "the system does not report the accessibility settings";
  LockScreen(true, true);
  ShortcutFlags locked;
  ASSERT_TRUE(real.Read(locked));
  LockScreen(false, false);
  ShortcutFlags after;
  ASSERT_TRUE(real.Read(after));
  EXPECT_EQ(after, before);
  EXPECT_EQ(Record(), L"");
}
