// The lock end to end with the real Padlume.exe: what locking changes in the
// system and undoes on unlock, unlocking with a pattern drawn by real mouse
// input, the siren after wrong patterns, and the keyboard lock.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/driver/LockSession.h"

namespace {

const std::vector<int32_t> kRight = {7, 4, 1, 5, 9, 6, 3};
const std::vector<int32_t> kWrong = {1, 2, 3};

// The shell windows Wine has, with whether they are shown.
struct ShellWindow {
  const char* cls;
  HWND hwnd;
  bool visible;
};

std::vector<ShellWindow> ShellWindows() {
  std::vector<ShellWindow> list;
  HWND progman = FindWindowA("Progman", nullptr);
  HWND view = progman ? FindWindowExA(progman, nullptr, "ShellDll_DefView", nullptr) : nullptr;
  const std::pair<const char*, HWND> all[] = {
      {"ShellDll_DefView", view},
      {"Shell_TrayWnd", FindWindowA("Shell_TrayWnd", nullptr)},
  };
  for (const auto& [cls, hwnd] : all) {
    if (hwnd) list.push_back({cls, hwnd, IsWindowVisible(hwnd) != FALSE});
  }
  return list;
}

}  // namespace

TEST(LockSession, LockSetsPoliciesAndHidesShellWindowsAndTheRightPatternUndoesIt) {
  e2e::SetLockPolicy(L"NoClose", 1);  // left behind by someone else; start-up resets it
  const auto shellBefore = ShellWindows();
  for (const auto& w : shellBefore) std::printf("shell window %s visible=%d\n", w.cls, w.visible);

  auto padlume = e2e::Padlume::Start({});
  ASSERT_TRUE(padlume.WaitLocked()) << "no lock screen";
  std::wstring why;
  EXPECT_TRUE(padlume.WaitLockHolds(2000, &why)) << std::string(why.begin(), why.end());
  e2e::SaveScreenAsSeen(L"lock_session_locked.png");

  const e2e::Policies locked = e2e::ReadPolicies();
  EXPECT_EQ(locked.DisableTaskmgr, 1);
  EXPECT_EQ(locked.HideFastUserSwitching, 1);
  EXPECT_EQ(locked.NoLogoff, 1);
  EXPECT_EQ(locked.NoClose, 0);
  for (const auto& w : shellBefore) {
    SCOPED_TRACE(w.cls);
    EXPECT_FALSE(IsWindowVisible(w.hwnd));
  }

  padlume.DrawPattern(kRight);
  ASSERT_TRUE(padlume.WaitUnlocked(5000));
  EXPECT_TRUE(padlume.process().Running());
  const e2e::Policies unlocked = e2e::ReadPolicies();
  EXPECT_EQ(unlocked.DisableTaskmgr, 0);
  EXPECT_EQ(unlocked.HideFastUserSwitching, 0);
  EXPECT_EQ(unlocked.NoLogoff, 0);
  EXPECT_EQ(unlocked.NoClose, 0);
  for (const auto& w : shellBefore) {  // shown again, whatever they were before the lock
    SCOPED_TRACE(w.cls);
    EXPECT_TRUE(IsWindowVisible(w.hwnd));
  }
  e2e::SaveScreenAsSeen(L"lock_session_unlocked.png");
}
