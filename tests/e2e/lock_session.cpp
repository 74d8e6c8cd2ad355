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
  const auto shellBefore = ShellWindows();
  for (const auto& w : shellBefore) std::printf("shell window %s visible=%d\n", w.cls, w.visible);

  auto padlume = e2e::Padlume::Start({});
  ASSERT_TRUE(padlume.WaitLocked()) << "no lock screen";
  e2e::SetPolicyValue(L"NoClose", 1);  // set by an administrator: never touched
  std::wstring why;
  EXPECT_TRUE(padlume.WaitLockHolds(2000, &why)) << std::string(why.begin(), why.end());
  e2e::SaveScreenAsSeen(L"lock_session_locked.png");

  EXPECT_EQ(e2e::PolicyValue(L"DisableTaskmgr"), 1);
  EXPECT_EQ(e2e::PolicyValue(L"HideFastUserSwitching"), 1);
  EXPECT_EQ(e2e::PolicyValue(L"NoLogoff"), 1);
  EXPECT_EQ(e2e::PolicyValue(L"NoClose"), 1);
  for (const auto& w : shellBefore) {
    SCOPED_TRACE(w.cls);
    // The shell is not waited for: its windows hide once it has taken the request.
    EXPECT_TRUE(e2e::WaitFor([&] { return !IsWindowVisible(w.hwnd); }, 5000));
  }

  padlume.DrawPattern(kRight);
  ASSERT_TRUE(padlume.WaitUnlocked(15000));
  EXPECT_TRUE(padlume.process().Running());
  EXPECT_EQ(e2e::PolicyValue(L"DisableTaskmgr"), 0);
  EXPECT_EQ(e2e::PolicyValue(L"HideFastUserSwitching"), 0);
  EXPECT_EQ(e2e::PolicyValue(L"NoLogoff"), 0);
  EXPECT_EQ(e2e::PolicyValue(L"NoClose"), 1);
  for (const auto& w : shellBefore) {  // shown again, whatever they were before the lock
    SCOPED_TRACE(w.cls);
    EXPECT_TRUE(e2e::WaitFor([&] { return IsWindowVisible(w.hwnd) != FALSE; }, 5000));
  }
  e2e::SaveScreenAsSeen(L"lock_session_unlocked.png");
}

namespace {

enum class Tint { Red, Blue, Other };
Tint TintOf(COLORREF c) {
  const int r = GetRValue(c), b = GetBValue(c);
  if (r > b + 60) return Tint::Red;
  if (b > r + 60) return Tint::Blue;
  return Tint::Other;
}

// A point on the dome of the alarm picture, centred on the screen.
POINT AlarmDome() {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  return POINT{(w - kAlarmPictureWidth) / 2 + 85, (h - kAlarmPictureHeight) / 2 + 110};
}

int Count(const std::vector<COLORREF>& colours, Tint tint) {
  int n = 0;
  for (COLORREF c : colours) n += TintOf(c) == tint;
  return n;
}

}  // namespace

TEST(LockSession, ThreeWrongPatternsStartTheSirenWhichIgnoresInputAndKeepsTheLock) {
  auto padlume = e2e::Padlume::Start({});  // the defaults: the third wrong pattern, a 60-second siren
  ASSERT_TRUE(padlume.WaitLocked());
  const auto resting = e2e::SampleDisplayPixel(AlarmDome(), 1, 0);
  ASSERT_EQ(resting.size(), 1u) << "cannot read the display";
  EXPECT_EQ(TintOf(resting[0]), Tint::Other);

  padlume.DrawPattern(kWrong);
  padlume.DrawPattern(kWrong);
  EXPECT_EQ(Count(e2e::SampleDisplayPixel(AlarmDome(), 2, 300), Tint::Other), 2) << "an alarm after two";
  const DWORD sirenStart = GetTickCount();
  padlume.DrawPattern(kWrong);

  // The intrusion screen: the picture flashes red and blue every 470 ms.
  const auto flashing = e2e::SampleDisplayPixel(AlarmDome(), 10, 150);
  ASSERT_EQ(flashing.size(), 10u);
  EXPECT_GE(Count(flashing, Tint::Red), 2);
  EXPECT_GE(Count(flashing, Tint::Blue), 2);
  EXPECT_TRUE(e2e::SaveScreenAsSeen(L"lock_session_siren.png"));

  // The right pattern drawn during the siren opens nothing.
  padlume.DrawPattern(kRight);
  EXPECT_TRUE(padlume.IsLocked());
  EXPECT_EQ(e2e::PolicyValue(L"DisableTaskmgr"), 1);
  std::wstring why;
  EXPECT_TRUE(padlume.WaitLockHolds(2000, &why));

  // After 60 s the resting picture is back and the lock still holds.
  ASSERT_TRUE(e2e::WaitFor(
      [&] {
        const auto c = e2e::SampleDisplayPixel(AlarmDome(), 1, 0);
        return c.size() == 1 && TintOf(c[0]) == Tint::Other;
      },
      75000, 500));
  const DWORD sirenMs = GetTickCount() - sirenStart;
  std::printf("siren ended after %lu ms\n", static_cast<unsigned long>(sirenMs));
  EXPECT_GE(sirenMs, 59000u);
  EXPECT_TRUE(padlume.WaitLockHolds(2000, &why));
  EXPECT_TRUE(e2e::SaveScreenAsSeen(L"lock_session_after_siren.png"));
  padlume.DrawPattern(kRight);
  EXPECT_TRUE(padlume.WaitUnlocked(15000));
}

TEST(LockSession, WithTheKeyboardLockEscStillReachesThePatternWindow) {
  // AlertMode 7 is out of range: the first counted wrong pattern rewrites it
  // to 1 in the file, which shows from outside whether a pattern was judged.
  e2e::LockSettings settings;
  settings.lockKeyboard = true;
  settings.alertThreshold = 1;
  settings.alertMode = 7;
  auto padlume = e2e::Padlume::Start(settings);
  ASSERT_TRUE(padlume.WaitLocked());

  auto dragWithKeyBeforeRelease = [&](WORD key) {
    const e2e::PatternPath path = padlume.Path({1, 2, 3});
    e2e::PressAndDrag(path, e2e::Pace::Steady);
    e2e::KeyChord({key});
    e2e::Settle(100);
    e2e::Release(path);
    padlume.WaitIdle();
  };

  dragWithKeyBeforeRelease(VK_ESCAPE);
  EXPECT_EQ(e2e::ConfigAlertMode(), 7) << "Esc did not cancel the drag: the release was judged";
  EXPECT_TRUE(padlume.LockHolds());

  dragWithKeyBeforeRelease('A');  // swallowed by the keyboard lock; the drag goes on and is judged
  EXPECT_TRUE(e2e::WaitFor([] { return e2e::ConfigAlertMode() == 1; }, 5000));
  EXPECT_TRUE(padlume.LockHolds());
}
