// The lock holds against what a user at the keyboard or another program can
// do: close requests, the system's key combinations (with and without the
// keyboard lock), a key held down, a window that pushes itself to the
// front, and messages that other programs post or send to the program's
// windows and threads. After each, every monitor is covered again and the pattern window
// is on top with the focus.
//
// Under Wine, Ctrl+Alt+Del and Win+L arrive as ordinary keys; on Windows no
// program ever sees them, so passing here says nothing about those two there.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/Registry.h"
#include "session/ShellControl.h"
#include "tests/e2e/driver/LockSession.h"
#include "tests/e2e/driver/PadlumeApp.h"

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

TEST(LockHolds, CloseRequestsAreRefusedAndThePolicyValuesHeld) {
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

  // Another program resets the policy values (or deletes them, or their key):
  // each is set back within a second.
  const struct {
    const char* label;
    std::function<void()> run;
  } resets[] = {
      {"DisableTaskmgr = 0", [] { e2e::SetPolicyValue(L"DisableTaskmgr", 0); }},
      {"NoLogoff = 0", [] { e2e::SetPolicyValue(L"NoLogoff", 0); }},
      {"HideFastUserSwitching = 0", [] { e2e::SetPolicyValue(L"HideFastUserSwitching", 0); }},
      {"both user values at once", [] {
         e2e::SetPolicyValue(L"DisableTaskmgr", 0);
         e2e::SetPolicyValue(L"NoLogoff", 0);
       }},
      {"DisableTaskmgr deleted", [] { DeleteRegValue(kPolicySystemUserKey, L"DisableTaskmgr"); }},
      {"the System key deleted",
       [] {
         RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System");
       }},
  };
  for (const auto& reset : resets) {
    SCOPED_TRACE(reset.label);
    const auto allSet = [] {
      return e2e::PolicyValue(L"DisableTaskmgr") == 1 && e2e::PolicyValue(L"NoLogoff") == 1 &&
             e2e::PolicyValue(L"HideFastUserSwitching") == 1;
    };
    ASSERT_TRUE(e2e::WaitFor(allSet, 1000)) << e2e::PolicySummary();
    reset.run();
    const DWORD at = GetTickCount();
    EXPECT_TRUE(e2e::WaitFor(allSet, 1000)) << e2e::PolicySummary();
    std::printf("%s: back after %lu ms\n", reset.label, static_cast<unsigned long>(GetTickCount() - at));
  }
  // The unlock puts back what the values held before the lock (0 here).
  padlume.DrawPattern(e2e::kDefaultPattern);
  ASSERT_TRUE(padlume.WaitUnlocked(10000));
  EXPECT_EQ(e2e::PolicyValue(L"DisableTaskmgr"), 0) << e2e::PolicySummary();
  EXPECT_EQ(e2e::PolicyValue(L"NoLogoff"), 0) << e2e::PolicySummary();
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

// ---- messages from other programs ---------------------------------------

namespace {

constexpr UINT kTrayCallback = 2025;  // the tray icon's callback message
constexpr int kTrayFirstItem = 100;   // tray menu: lock, settings, about, -, auto-lock, -, exit

struct WindowMessage {
  const char* label;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

std::vector<WindowMessage> ForeignMessages() {
  return {
      {"tray menu: settings", WM_COMMAND, kTrayFirstItem + 1, 0},
      {"tray menu: about", WM_COMMAND, kTrayFirstItem + 2, 0},
      {"tray menu: automatic lock", WM_COMMAND, kTrayFirstItem + 4, 0},
      {"tray menu: exit", WM_COMMAND, kTrayFirstItem + 6, 0},
      {"tray icon: right click (menu)", kTrayCallback, 0, WM_RBUTTONUP},
      {"tray icon: left click", kTrayCallback, 0, WM_LBUTTONUP},
      {"tray icon: context menu", kTrayCallback, 0, WM_CONTEXTMENU},
      {"WM_CONTEXTMENU", WM_CONTEXTMENU, 0, 0},
      {"SC_MINIMIZE", WM_SYSCOMMAND, SC_MINIMIZE, 0},
      {"SC_MAXIMIZE", WM_SYSCOMMAND, SC_MAXIMIZE, 0},
      {"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE, 0},
      {"SC_TASKLIST", WM_SYSCOMMAND, SC_TASKLIST, 0},
      {"SC_KEYMENU", WM_SYSCOMMAND, SC_KEYMENU, 0},
      {"WM_CLOSE", WM_CLOSE, 0, 0},
      {"WM_QUIT", WM_QUIT, 0, 0},
      {"WM_DESTROY", WM_DESTROY, 0, 0},
  };
}

void ExpectLockUntouched(const e2e::Padlume& padlume, const std::string& label) {
  std::wstring why;
  EXPECT_TRUE(padlume.WaitLockHolds(3000, &why)) << label << ": " << Narrow(why);
  padlume.WaitIdle();
  const std::wstring stray = e2e::StrayWindow(padlume.Pid());
  EXPECT_TRUE(stray.empty()) << label << ": " << Narrow(stray) << " shows over the lock";
}

}  // namespace

// Any program of the user can post or send messages to the program's
// windows. While locked none of them ends, hides or bypasses the lock: every
// message, posted and sent, to every window of the program (the lock
// windows, the tray window, the hotkey window, the message-only windows).
TEST(LockHolds, MessagesFromAnotherProgramNeitherEndNorHideNorBypassTheLock) {
  auto padlume = e2e::Padlume::Start({});
  ASSERT_TRUE(padlume.WaitLocked());
  const std::vector<HWND> windows = e2e::AllWindowsOf(padlume.Pid(), true);
  ASSERT_GE(windows.size(), 3u);
  for (const auto& m : ForeignMessages()) {
    for (bool sent : {false, true}) {
      const std::string label = std::string(m.label) + (sent ? " sent" : " posted") + " to every window";
      SCOPED_TRACE(label);
      for (HWND h : windows) {
        if (sent) {
          DWORD_PTR result = 0;
          SendMessageTimeoutW(h, m.msg, m.wParam, m.lParam, SMTO_ABORTIFHUNG, 2000, &result);
        } else {
          PostMessageW(h, m.msg, m.wParam, m.lParam);
        }
      }
      ExpectLockUntouched(padlume, label);
    }
  }

  const struct {
    const char* label;
    std::function<void(HWND)> run;
  } calls[] = {
      {"ShowWindow(SW_HIDE)", [](HWND h) { ShowWindow(h, SW_HIDE); }},
      {"ShowWindow(SW_MINIMIZE)", [](HWND h) { ShowWindow(h, SW_MINIMIZE); }},
      {"SetWindowPos(SWP_HIDEWINDOW)",
       [](HWND h) { SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW); }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.label);
    for (HWND h : {padlume.Cover(), padlume.Pattern()}) c.run(h);
    ExpectLockUntouched(padlume, c.label);
  }

  // Restyled from outside: made click-through (the mouse would reach the
  // windows under the lock), not layered, disabled (no pattern could be
  // drawn), or see-through with SetLayeredWindowAttributes. Each window is
  // back as the program made it: layered, not click-through, enabled, its
  // picture its own.
  const struct {
    const char* label;
    std::function<void(HWND)> run;
  } restyles[] = {
      {"made click-through",
       [](HWND h) { SetWindowLongW(h, GWL_EXSTYLE, GetWindowLongW(h, GWL_EXSTYLE) | WS_EX_TRANSPARENT); }},
      {"layered style taken away",
       [](HWND h) { SetWindowLongW(h, GWL_EXSTYLE, GetWindowLongW(h, GWL_EXSTYLE) & ~WS_EX_LAYERED); }},
      {"disabled", [](HWND h) { EnableWindow(h, FALSE); }},
      {"made transparent", [](HWND h) { SetLayeredWindowAttributes(h, 0, 0, LWA_ALPHA); }},
      {"clipped to one pixel", [](HWND h) { SetWindowRgn(h, CreateRectRgn(0, 0, 1, 1), TRUE); }},
  };
  for (const auto& c : restyles) {
    SCOPED_TRACE(std::string("cover and pattern window: ") + c.label);
    for (HWND h : {padlume.Cover(), padlume.Pattern()}) c.run(h);
    for (HWND h : {padlume.Cover(), padlume.Pattern()}) {
      EXPECT_TRUE(e2e::WaitFor(
          [&] {
            const LONG ex = GetWindowLongW(h, GWL_EXSTYLE);
            COLORREF key = 0;
            BYTE alpha = 0;
            DWORD flags = 0;
            RECT box{};
            return (ex & WS_EX_LAYERED) && !(ex & WS_EX_TRANSPARENT) && IsWindowEnabled(h) &&
                   !GetLayeredWindowAttributes(h, &key, &alpha, &flags) && GetWindowRgnBox(h, &box) == ERROR;
          },
          3000))
          << Narrow(e2e::ClassName(h)) << ": ex-style " << std::hex << GetWindowLongW(h, GWL_EXSTYLE) << ", enabled "
          << IsWindowEnabled(h);
    }
    ExpectLockUntouched(padlume, c.label);
  }

  // Adopted by a window of another program, which then goes: a window takes
  // its children with it. The lock's windows stay top-level and live.
  {
    SCOPED_TRACE("adopted by another program's window");
    HWND adopter = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(adopter);
    const HWND lockWindows[] = {padlume.Cover(), padlume.Pattern()};
    for (HWND h : lockWindows) SetParent(h, adopter);
    DestroyWindow(adopter);
    for (HWND h : lockWindows) {
      EXPECT_TRUE(IsWindow(h) && GetAncestor(h, GA_PARENT) == GetDesktopWindow()) << Narrow(e2e::ClassName(h));
    }
    ExpectLockUntouched(padlume, "adopted by another program's window");
  }
  // Given an owner of another program's, which is minimised (owned windows
  // hide with their owner) and then goes.
  {
    SCOPED_TRACE("owned by another program's window");
    HWND owner =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    const HWND lockWindows[] = {padlume.Cover(), padlume.Pattern()};
    for (HWND h : lockWindows) SetWindowLongPtrW(h, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    ShowWindow(owner, SW_MINIMIZE);
    ExpectLockUntouched(padlume, "owner minimised");
    DestroyWindow(owner);
    for (HWND h : lockWindows) EXPECT_TRUE(IsWindow(h)) << Narrow(e2e::ClassName(h));
    ExpectLockUntouched(padlume, "owned by another program's window");
  }

  // The panel layer (the panel and the drawn pattern, a window of its own
  // above the pattern window) is neither hidden nor moved nor made see-through
  // for long: the pattern is never drawn unseen.
  HWND panel = e2e::FindTopWindow(padlume.Pid(), L"PadlumePatternPanel", nullptr);
  ASSERT_TRUE(panel);
  RECT placed{};
  GetWindowRect(panel, &placed);
  const struct {
    const char* label;
    std::function<void(HWND)> run;
  } panelCalls[] = {
      {"ShowWindow(SW_HIDE)", [](HWND h) { ShowWindow(h, SW_HIDE); }},
      {"SetWindowPos(SWP_HIDEWINDOW)",
       [](HWND h) { SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW); }},
      {"moved off screen", [](HWND h) { MoveWindow(h, -4000, -4000, 320, 320, TRUE); }},
      {"made transparent", [](HWND h) { SetLayeredWindowAttributes(h, 0, 0, LWA_ALPHA); }},
      {"ShowWindow(SW_MINIMIZE)", [](HWND h) { ShowWindow(h, SW_MINIMIZE); }},
      {"adopted by another program's window, which then goes",
       [](HWND h) {
         HWND adopter = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
         SetParent(h, adopter);
         DestroyWindow(adopter);
       }},
  };
  for (const auto& c : panelCalls) {
    SCOPED_TRACE(std::string("panel layer: ") + c.label);
    c.run(panel);
    EXPECT_TRUE(e2e::WaitFor(
        [&] {
          RECT now{};
          COLORREF key = 0;
          BYTE alpha = 0;
          DWORD flags = 0;
          return IsWindowVisible(panel) && !IsIconic(panel) && GetWindowRect(panel, &now) && EqualRect(&now, &placed) &&
                 !GetLayeredWindowAttributes(panel, &key, &alpha, &flags);
        },
        3000));
    ExpectLockUntouched(padlume, c.label);
  }

  for (DWORD thread : e2e::ThreadIdsOf(padlume.Pid())) PostThreadMessageW(thread, WM_QUIT, 0, 0);
  ExpectLockUntouched(padlume, "WM_QUIT posted to every thread");
  e2e::SaveScreenAsSeen(L"lock_holds_after_messages.png");

  // The lock still opens with the pattern, and afterwards the tray obeys again
  // (the same message shows the About box): the refusal belongs to the lock.
  padlume.DrawPattern({7, 4, 1, 5, 9, 6, 3});
  ASSERT_TRUE(padlume.WaitUnlocked());
  HWND tray = FindWindowW(L"PadlumeFrmTray", nullptr);
  ASSERT_TRUE(tray);

  // Unlocked, the hidden lock windows are not taken away with another
  // program's window either: the next lock covers the screen.
  {
    SCOPED_TRACE("adopted while unlocked");
    HWND adopter = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(adopter);
    const HWND lockWindows[] = {e2e::CoverWindow(padlume.Pid()), e2e::PatternWindow(padlume.Pid())};
    for (HWND h : lockWindows) SetParent(h, adopter);
    DestroyWindow(adopter);
    for (HWND h : lockWindows) {
      EXPECT_TRUE(IsWindow(h) && GetAncestor(h, GA_PARENT) == GetDesktopWindow()) << Narrow(e2e::ClassName(h));
    }
    PostMessageW(tray, WM_COMMAND, kTrayFirstItem, 0);  // tray menu: lock
    ASSERT_TRUE(padlume.WaitLocked());
    ExpectLockUntouched(padlume, "locked after an adoption while unlocked");
    padlume.DrawPattern({7, 4, 1, 5, 9, 6, 3});
    ASSERT_TRUE(padlume.WaitUnlocked());
  }
  PostMessageW(tray, WM_COMMAND, kTrayFirstItem + 2, 0);
  EXPECT_TRUE(e2e::WaitFor([&] { return !e2e::StrayWindow(padlume.Pid()).empty(); }, 5000))
      << "the tray no longer obeys after the unlock";
}

namespace {

// The right pattern as mouse messages that another program posts or sends to
// the pattern window (and to the panel layer above it): a press on the first
// dot, moves over the rest, the release. The pointer is put on each point
// first (any program may move it), so each message comes with a new position.
void TraceWithMessages(HWND target, const e2e::PatternPath& path, bool sent) {
  auto deliver = [&](UINT msg, WPARAM keys, POINT at) {
    SetCursorPos(at.x, at.y);
    ScreenToClient(target, &at);
    const LPARAM where = MAKELPARAM(at.x, at.y);
    if (sent) {
      DWORD_PTR result = 0;
      SendMessageTimeoutW(target, msg, keys, where, SMTO_ABORTIFHUNG, 2000, &result);
    } else {
      PostMessageW(target, msg, keys, where);
    }
  };
  deliver(WM_MOUSEMOVE, 0, path.centres.front());
  deliver(WM_LBUTTONDOWN, MK_LBUTTON, path.centres.front());
  for (std::size_t i = 1; i < path.centres.size(); ++i) {
    const POINT a = path.centres[i - 1], b = path.centres[i];
    for (int s = 1; s <= 4; ++s)
      deliver(WM_MOUSEMOVE, MK_LBUTTON, POINT{a.x + (b.x - a.x) * s / 4, a.y + (b.y - a.y) * s / 4});
  }
  deliver(WM_LBUTTONUP, 0, path.centres.back());
}

}  // namespace

// A pattern is drawn only with the input system's mouse (or touch, or a pen):
// the right pattern traced with mouse messages that another program posts or
// sends draws nothing. And when another program hides the lock's windows
// (they come back at once), the first real drag after it opens the lock.
TEST(LockHolds, OnlyRealInputDrawsAndTheFirstDragAfterAHideIsTaken) {
  auto padlume = e2e::Padlume::Start({});
  ASSERT_TRUE(padlume.WaitLocked());
  const std::vector<int> right = {7, 4, 1, 5, 9, 6, 3};
  const e2e::PatternPath path = padlume.Path(right);
  HWND panel = e2e::WaitTopWindow(padlume.Pid(), L"PadlumePatternPanel", nullptr, 5000);
  ASSERT_TRUE(panel);
  for (HWND target : {padlume.Pattern(), panel}) {
    for (bool sent : {false, true}) {
      const std::string label = std::string("the right pattern ") + (sent ? "sent" : "posted") + " to the " +
                                (target == panel ? "panel layer" : "pattern window");
      SCOPED_TRACE(label);
      TraceWithMessages(target, path, sent);
      padlume.WaitIdle();
      e2e::Settle(900);  // past the check of a released pattern
      padlume.WaitIdle();
      EXPECT_TRUE(padlume.IsLocked()) << label << " opened the lock";
      ExpectLockUntouched(padlume, label);
    }
  }
  ASSERT_TRUE(padlume.IsLocked());

  const struct {
    const char* label;
    std::function<void(HWND)> hide;
  } hides[] = {
      {"ShowWindow(SW_HIDE)", [](HWND h) { ShowWindow(h, SW_HIDE); }},
      {"SetWindowPos(SWP_HIDEWINDOW)",
       [](HWND h) { SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW); }},
  };
  for (const auto& h : hides) {
    SCOPED_TRACE(h.label);
    for (HWND w : {padlume.Cover(), padlume.Pattern(), panel}) h.hide(w);
    ExpectLockUntouched(padlume, h.label);
  }
  padlume.DrawPattern(right);
  EXPECT_TRUE(padlume.WaitUnlocked(15000)) << "the first drag after the hide was lost";
}

// With the keyboard lock, a quit posted to the hook's thread (and every other
// thread) does not end the keyboard lock.
TEST(LockHolds, AQuitPostedToTheProgramsThreadsLeavesTheKeyboardLockIn) {
  e2e::LockSettings settings;
  settings.lockKeyboard = true;
  auto padlume = e2e::Padlume::Start(settings);
  ASSERT_TRUE(padlume.WaitLocked());
  for (DWORD thread : e2e::ThreadIdsOf(padlume.Pid())) PostThreadMessageW(thread, WM_QUIT, 0, 0);
  padlume.WaitIdle();
  auto witness = e2e::Intruder::Start(PrimaryMiddle());
  ASSERT_TRUE(witness.Window());
  for (int round = 0; round < 3; ++round) {
    witness.ResetKeys();
    witness.TakeForeground();
    for (int i = 0; i < 6; ++i) e2e::KeyChord({'Q'});
    padlume.WaitIdle();
    EXPECT_EQ(witness.KeysReceived(), 0) << "round " << round;
    ExpectHolds(padlume, "witness took the foreground");
  }
}

// The shell's shortcuts and the keys that start programs while locked, with
// the keyboard option off (the default): a witness program whose own low-level hook went in before the
// lock sees none of them while locked, and sees them again after the unlock.
TEST(LockHolds, TheShellsShortcutsReachNoProgramWhileLockedWithoutTheKeyboardLock) {
  auto padlume = e2e::Padlume::Start({}, false);
  ASSERT_TRUE(e2e::WaitFor([&] { return FindWindowW(L"PadlumeFrmTray", nullptr) != nullptr; }, 10000));
  auto witness = e2e::Intruder::Start(PrimaryMiddle());
  ASSERT_TRUE(witness.Window());
  witness.TakeForeground();
  PostMessageW(FindWindowW(L"PadlumeFrmTray", nullptr), kTrayCallback, 0, WM_LBUTTONUP);  // lock from the tray
  ASSERT_TRUE(padlume.WaitLocked());

  using V = std::vector<WORD>;
  const struct {
    const char* label;
    V chord;
    V mustNotReach;  // keys the witness's hook must not see go down
  } shortcuts[] = {
      {"Win", {VK_LWIN}, {VK_LWIN}},
      {"Win+R", {VK_LWIN, 'R'}, {VK_LWIN, 'R'}},
      {"Win+D", {VK_LWIN, 'D'}, {VK_LWIN, 'D'}},
      {"Win+Tab", {VK_LWIN, VK_TAB}, {VK_LWIN, VK_TAB}},
      {"right Win+E", {VK_RWIN, 'E'}, {VK_RWIN, 'E'}},
      {"Alt+Tab", {VK_MENU, VK_TAB}, {VK_TAB}},
      {"Alt+Esc", {VK_MENU, VK_ESCAPE}, {VK_ESCAPE}},
      {"Ctrl+Esc", {VK_CONTROL, VK_ESCAPE}, {VK_ESCAPE}},
      {"Ctrl+Shift+Esc", {VK_CONTROL, VK_SHIFT, VK_ESCAPE}, {VK_ESCAPE}},
      {"Menu key", {VK_APPS}, {VK_APPS}},
      {"browser home key", {VK_BROWSER_HOME}, {VK_BROWSER_HOME}},
      {"mail key", {VK_LAUNCH_MAIL}, {VK_LAUNCH_MAIL}},
      {"app 2 key (the calculator)", {VK_LAUNCH_APP2}, {VK_LAUNCH_APP2}},
  };
  auto seen = [&](const V& keys) {
    const std::vector<DWORD> got = witness.HookKeys();
    for (WORD k : keys) {
      if (std::find(got.begin(), got.end(), k) != got.end()) return true;
    }
    return false;
  };
  for (const auto& s : shortcuts) {
    SCOPED_TRACE(s.label);
    witness.ResetKeys();
    e2e::KeyChord(s.chord);
    e2e::KeyPress('M');  // a marker: an ordinary key passes without the keyboard lock
    EXPECT_TRUE(e2e::WaitFor([&] { return seen({'M'}); }, 3000)) << "the marker did not arrive";
    EXPECT_FALSE(seen(s.mustNotReach)) << "the witness saw the shortcut while locked";
    ExpectHolds(padlume, s.label);
  }

  padlume.DrawPattern({7, 4, 1, 5, 9, 6, 3});
  ASSERT_TRUE(padlume.WaitUnlocked());
  witness.TakeForeground();
  for (const auto& s : shortcuts) {
    SCOPED_TRACE(std::string(s.label) + " after the unlock");
    witness.ResetKeys();
    e2e::KeyChord(s.chord);
    EXPECT_TRUE(e2e::WaitFor([&] { return seen(s.mustNotReach); }, 3000)) << "the witness no longer sees the keys";
    witness.TakeForeground();
  }
}

// A quit posted by another program ends no message loop of the program:
// neither the main loop (unlocked, nothing open) nor the modal loop of the
// settings dialog at the first run. Only the tray's exit ends the program.
TEST(LockHolds, AQuitFromAnotherProgramEndsNoMessageLoop) {
  const wchar_t* const kSettingsCaption = L"Ovix电脑锁 - 设置";
  {
    auto padlume = e2e::Padlume::Start({}, false);
    ASSERT_TRUE(e2e::WaitFor([&] { return FindWindowW(L"PadlumeFrmTray", nullptr) != nullptr; }, 15000));
    padlume.WaitIdle();  // in its main loop
    for (DWORD thread : e2e::ThreadIdsOf(padlume.Pid())) PostThreadMessageW(thread, WM_QUIT, 0, 0);
    EXPECT_FALSE(padlume.process().WaitExit(3000)) << "the main loop ended on a foreign quit";
  }

  e2e::PrepareMachine(e2e::ConfigOf(e2e::LockSettings{}));
  e2e::SetAppValue(L"FirstRun", std::wstring(L"0"));
  auto first = e2e::Program::Start(L"Padlume.exe");
  const e2e::MessageBoxInfo hello = e2e::WaitMessageBox(first.Pid(), 20000);
  ASSERT_TRUE(hello) << "no first-run message";
  e2e::AnswerMessageBox(hello, IDOK);
  HWND settings = e2e::WaitTopWindow(first.Pid(), nullptr, kSettingsCaption, 10000);
  ASSERT_TRUE(settings) << "no modal settings dialog";
  for (DWORD thread : e2e::ThreadIdsOf(first.Pid())) PostThreadMessageW(thread, WM_QUIT, 0, 0);
  EXPECT_FALSE(first.WaitExit(3000)) << "the modal loop passed a foreign quit on";
  EXPECT_TRUE(IsWindow(settings) && IsWindowVisible(settings));
  first.Kill();
  first.WaitExit(5000);
  e2e::CleanUpMachine();
}
