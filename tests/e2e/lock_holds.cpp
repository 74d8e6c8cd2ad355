// The lock holds against what a user at the keyboard or another program can
// do: close requests, the system's key combinations (with and without the
// keyboard lock), a key held down, and a window that pushes itself to the
// front. After each, every monitor is covered again and the pattern window
// is on top with the focus.
//
// Under Wine, Ctrl+Alt+Del and Win+L arrive as ordinary keys; on Windows no
// program ever sees them, so passing here says nothing about those two there.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/driver/LockSession.h"

namespace {

// This program also plays the intruding window when started with --intruder.
const bool kIntruderSide = (e2e::RunIntruderIfAsked(), true);

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

void HoldKeys(const std::vector<WORD>& held, WORD repeated, int ms) {
  for (WORD vk : held) e2e::KeyDown(vk);
  const DWORD start = GetTickCount();
  while (static_cast<int>(GetTickCount() - start) < ms) {
    e2e::KeyDown(repeated);  // auto-repeat sends further key-downs without key-ups
    e2e::Settle(33);
  }
  e2e::KeyUp(repeated);
  for (auto it = held.rbegin(); it != held.rend(); ++it) e2e::KeyUp(*it);
}

struct Attack {
  const char* label;
  std::function<void(const e2e::Padlume&)> run;
};

std::vector<Attack> KeyAttacks() {
  using V = std::vector<WORD>;
  auto chord = [](V keys) { return [keys](const e2e::Padlume&) { e2e::KeyChord(keys); }; };
  return {
      {"Alt+F4", chord({VK_MENU, VK_F4})},
      {"Alt+Tab", chord({VK_MENU, VK_TAB})},
      {"Alt+Esc", chord({VK_MENU, VK_ESCAPE})},
      {"Win", chord({VK_LWIN})},
      {"Win+D", chord({VK_LWIN, 'D'})},
      {"Ctrl+Esc", chord({VK_CONTROL, VK_ESCAPE})},
      {"Ctrl+Shift+Esc", chord({VK_CONTROL, VK_SHIFT, VK_ESCAPE})},
      {"Menu key", chord({VK_APPS})},
      {"Shift+Esc", chord({VK_SHIFT, VK_ESCAPE})},
      {"Win+Esc", chord({VK_LWIN, VK_ESCAPE})},
      {"Ctrl+Alt+Del (an ordinary key under Wine)", chord({VK_CONTROL, VK_MENU, VK_DELETE})},
      {"Win+L (an ordinary key under Wine)", chord({VK_LWIN, 'L'})},
      {"Alt held 5 s with Tab repeating", [](const e2e::Padlume&) { HoldKeys({VK_MENU}, VK_TAB, 5000); }},
  };
}

std::vector<Attack> CloseAttacks() {
  auto post = [](bool cover, UINT msg, WPARAM w) {
    return [=](const e2e::Padlume& p) { PostMessageW(cover ? p.Cover() : p.Pattern(), msg, w, 0); };
  };
  return {
      {"WM_CLOSE to the cover", post(true, WM_CLOSE, 0)},
      {"WM_CLOSE to the pattern window", post(false, WM_CLOSE, 0)},
      {"SC_CLOSE to the cover", post(true, WM_SYSCOMMAND, SC_CLOSE)},
      {"SC_CLOSE to the pattern window", post(false, WM_SYSCOMMAND, SC_CLOSE)},
  };
}

void ExpectHolds(const e2e::Padlume& padlume, const char* label) {
  std::wstring why;
  const bool holds = padlume.WaitLockHolds(3000, &why);
  EXPECT_TRUE(holds) << label << ": " << Narrow(why);
}

RECT PrimaryMiddle() {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  return RECT{w / 4, h / 4, w * 3 / 4, h * 3 / 4};
}

}  // namespace

TEST(LockHolds, CloseRequestsAreRefused) {
  auto padlume = e2e::Padlume::Start({});
  ASSERT_TRUE(padlume.WaitLocked());
  HWND cover = padlume.Cover(), pattern = padlume.Pattern();
  for (const auto& attack : CloseAttacks()) {
    SCOPED_TRACE(attack.label);
    attack.run(padlume);
    padlume.WaitIdle();
    EXPECT_EQ(padlume.Cover(), cover);
    EXPECT_EQ(padlume.Pattern(), pattern);
    ExpectHolds(padlume, attack.label);
  }
}

TEST(LockHolds, KeysWithoutTheKeyboardLockLeaveTheDesktopCovered) {
  auto padlume = e2e::Padlume::Start({});
  ASSERT_TRUE(padlume.WaitLocked());
  for (const auto& attack : KeyAttacks()) {
    SCOPED_TRACE(attack.label);
    attack.run(padlume);
    padlume.WaitIdle();
    ExpectHolds(padlume, attack.label);
  }
  e2e::SaveScreenAsSeen(L"lock_holds_after_keys.png");
}

TEST(LockHolds, KeysWithTheKeyboardLockReachNoOtherWindow) {
  e2e::LockSettings settings;
  settings.lockKeyboard = true;
  auto padlume = e2e::Padlume::Start(settings);
  ASSERT_TRUE(padlume.WaitLocked());
  auto witness = e2e::Intruder::Start(PrimaryMiddle());
  ASSERT_TRUE(witness.Window());
  ExpectHolds(padlume, "witness window started");
  for (const auto& attack : KeyAttacks()) {
    SCOPED_TRACE(attack.label);
    witness.ResetKeys();
    attack.run(padlume);
    padlume.WaitIdle();
    ExpectHolds(padlume, attack.label);
    EXPECT_EQ(witness.KeysReceived(), 0);
  }

  // The witness pulls the focus to itself and keys follow at once: the
  // keyboard lock swallows them even before the cover takes the focus back.
  for (int round = 0; round < 5; ++round) {
    witness.ResetKeys();
    witness.TakeForeground();
    for (int i = 0; i < 6; ++i) e2e::KeyChord({'Q'});
    padlume.WaitIdle();
    EXPECT_EQ(witness.KeysReceived(), 0) << "round " << round;
    ExpectHolds(padlume, "witness took the foreground");
  }
}

TEST(LockHolds, AnotherProgramPushingItsWindowToTheFrontIsCoveredAgain) {
  auto padlume = e2e::Padlume::Start({});
  ASSERT_TRUE(padlume.WaitLocked());
  auto intruder = e2e::Intruder::Start(PrimaryMiddle());
  ASSERT_TRUE(intruder.Window());
  ExpectHolds(padlume, "intruder started");

  const struct {
    const char* label;
    bool foreground, topmost;
  } moves[] = {
      {"takes the foreground", true, false},
      {"makes itself topmost without the foreground", false, true},
      {"topmost and foreground", true, true},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.label);
    for (int round = 0; round < 3; ++round) {
      if (m.topmost) intruder.MakeTopmost();
      if (m.foreground) intruder.TakeForeground();
      const auto start = std::chrono::steady_clock::now();
      std::wstring why;
      const bool covered = e2e::WaitFor(
          [&] {
            if (intruder.IsAboveLock(padlume.Cover())) {
              why = L"the intruder is above the cover";
              return false;
            }
            return padlume.LockHolds(&why);
          },
          3000, 5);
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      EXPECT_TRUE(covered) << Narrow(why);
      std::printf("intruder %s: covered again after %d ms\n", m.label, static_cast<int>(ms.count()));
    }
  }
  e2e::SaveScreenAsSeen(L"lock_holds_after_intruder.png");
}
