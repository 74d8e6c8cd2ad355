// The owner goes away: the computer is about to sleep, a Modern Standby
// machine turns its display off, the computer wakes, the session is shown on
// another screen. Each locks at once: when the notification's handler has
// returned, the screen is covered and the shell windows are hidden; the lock
// is then complete and the right pattern unlocks. With the tray's switch for
// automatic locking off none of them locks; while locked (a siren running)
// they change nothing.
//
// Wine sends none of these notifications by itself (it has no power events,
// and its RegisterPowerSettingNotification and WTSRegisterSessionNotification
// register nothing): the test sends them as the system does, each to every
// top-level window of the program (WM_POWERBROADCAST goes to all of them;
// the others go to the registered window, which is among them), and a power
// setting's record in the program's own memory. Wine cannot tell a Modern
// Standby machine either: the program is started with PADLUME_MODERN_STANDBY=1.
#include <windows.h>
#include <wtsapi32.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/driver/Journey.h"

namespace {

using namespace e2e;

// GUID_CONSOLE_DISPLAY_STATE; its data is a DWORD: 0 off, 1 on, 2 dimmed.
constexpr GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

// PBT_POWERSETTINGCHANGE for the console display with `state`; the record
// lies in the program's memory, where the system puts it.
void SendConsoleDisplayState(DWORD pid, DWORD state) {
  UniqueKernelHandle process(OpenProcessAsOwner(pid, PROCESS_VM_OPERATION | PROCESS_VM_WRITE));
  ASSERT_TRUE(process) << "could not open the program";
  POWERBROADCAST_SETTING setting{};
  setting.PowerSetting = kConsoleDisplayState;
  setting.DataLength = sizeof(DWORD);
  CopyMemory(setting.Data, &state, sizeof(state));
  void* remote = VirtualAllocEx(process.get(), nullptr, sizeof(setting), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(remote, nullptr);
  ASSERT_TRUE(WriteProcessMemory(process.get(), remote, &setting, sizeof(setting), nullptr));
  SendToWindowsOf(pid, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(remote));
  VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
}

struct Notification {
  const char* label;
  std::function<void(DWORD pid)> send;
};

const std::vector<Notification>& LockingNotifications() {
  static const std::vector<Notification> all = {
      {"sleep announced (PBT_APMSUSPEND)",
       [](DWORD pid) { SendToWindowsOf(pid, WM_POWERBROADCAST, PBT_APMSUSPEND, 0); }},
      {"Modern Standby display off (GUID_CONSOLE_DISPLAY_STATE 0)", [](DWORD pid) { SendConsoleDisplayState(pid, 0); }},
      {"remote connection (WTS_REMOTE_CONNECT)",
       [](DWORD pid) { SendToWindowsOf(pid, WM_WTSSESSION_CHANGE, WTS_REMOTE_CONNECT, 1); }},
      {"console reconnected (WTS_CONSOLE_CONNECT)",
       [](DWORD pid) { SendToWindowsOf(pid, WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT, 1); }},
      {"wake without an announcement (PBT_APMRESUMEAUTOMATIC)",
       [](DWORD pid) { SendToWindowsOf(pid, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0); }},
  };
  return all;
}

class AwayJourney : public JourneyTest {
 protected:
  void SetUp() override {
    SetEnvironmentVariableW(L"PADLUME_MODERN_STANDBY", L"1");
    JourneyTest::SetUp();
  }
  void TearDown() override {
    JourneyTest::TearDown();
    SetEnvironmentVariableW(L"PADLUME_MODERN_STANDBY", nullptr);
  }

  // Nothing locks within a second and a half of each notification.
  void ExpectNoLock(const char* why) {
    for (const Notification& n : LockingNotifications()) {
      SCOPED_TRACE(n.label);
      n.send(pid());
      EXPECT_FALSE(WaitFor([&] { return !IsUnlocked(pid()); }, 1500)) << why << ": " << LockSummary(pid());
      if (!IsUnlocked(pid())) {
        ASSERT_TRUE(WaitLocked(pid(), 10000)) << LockSummary(pid());
        DrawPattern(LockPath(Layout(0), kDefaultPattern));
        ASSERT_TRUE(WaitUnlocked(pid(), 15000)) << LockSummary(pid());
      }
    }
  }
};

TEST_F(AwayJourney, EachNotificationLocksAtOnceFollowsTheSwitchAndLeavesALockAsItIs) {
  ASSERT_TRUE(StartReady());
  const GridLayout layout = Layout(0);

  for (const Notification& n : LockingNotifications()) {
    SCOPED_TRACE(n.label);
    desktop().Activate();
    std::string where;
    ASSERT_TRUE(IsUnlocked(pid())) << LockSummary(pid());
    ASSERT_FALSE(DesktopCovered(&where)) << "the work window is not on the screen before the notification";
    n.send(pid());
    // The handler has returned: covered, the shell gone.
    EXPECT_TRUE(DesktopCovered(&where)) << "the desktop shows at " << where << " when the handler has returned";
    EXPECT_TRUE(desktop().ShellHidden()) << desktop().ShellSummary();
    ASSERT_TRUE(WaitLocked(pid(), 10000)) << LockSummary(pid());
    DrawPattern(LockPath(layout, kDefaultPattern));
    ASSERT_TRUE(WaitUnlocked(pid(), 15000)) << LockSummary(pid());
  }

  // The display turning on, or dimmed, is no sign of the owner leaving.
  SendConsoleDisplayState(pid(), 1);
  SendConsoleDisplayState(pid(), 2);
  EXPECT_FALSE(WaitFor([&] { return !IsUnlocked(pid()); }, 1500)) << LockSummary(pid());

  // The tray's switch off: none of them locks; the tray still does.
  ASSERT_TRUE(ChooseTrayItem(pid(), TrayItem::AutoLock));
  ExpectNoLock("locked with automatic locking switched off");
  ASSERT_TRUE(ChooseTrayItem(pid(), TrayItem::AutoLock));

  // Locked, with the siren running after three wrong patterns: each
  // notification leaves it as it is.
  SendToWindowsOf(pid(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
  ASSERT_TRUE(WaitLocked(pid(), 10000)) << LockSummary(pid());
  for (const std::vector<int>& wrong : {std::vector<int>{1, 2, 3}, {4, 5, 6}, {7, 8, 9, 6}}) {
    DrawPattern(LockPath(layout, wrong));
    const POINT onLine = LockMidpoint(layout, wrong[0], wrong[1]);
    WaitFor([&] { return IsPatternRed(ScreenPixel(onLine.x, onLine.y)); }, 650, 5);
    WaitFor([&] { return !IsPatternRed(ScreenPixel(onLine.x, onLine.y)); }, 3000);
  }
  ASSERT_TRUE(WaitFor([&] { return AlarmPictureShown(layout) != AlarmPicture::None; }, 5000))
      << "no siren after three wrong patterns";
  for (const Notification& n : LockingNotifications()) {
    SCOPED_TRACE(n.label);
    n.send(pid());
    EXPECT_TRUE(IsLocked(pid())) << LockSummary(pid());
    EXPECT_TRUE(WaitFor([&] { return AlarmPictureShown(layout) != AlarmPicture::None; }, 1000))
        << "the siren's screen went away";
  }
  EXPECT_TRUE(SaveDisplayScreenshot(L"away_siren_goes_on.png"));
}

}  // namespace
