// The pattern window's panel layer while locked: another program's calls that
// would hide it (and so leave the pattern drawn unseen) are refused, or put
// right by the next keep-on-top check where no message reports them.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "app/Forms.h"
#include "app/LockController.h"
#include "core/ConfigFile.h"
#include "core/rules/LockState.h"
#include "lockscreen/FrmPattern.h"
#include "session/ModHookKeys.h"
#include "session/ShellControl.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/win/KnownState.h"
#include "tests/win/LockScreenWorld.h"

namespace {

class PanelLayerHolds : public PlainLockTest {
 protected:
  // Runs `call` on a thread of its own, as another program's call reaches the
  // window: through the window's thread, which this one pumps meanwhile.
  static void CallFromAnotherThread(const std::function<void()>& call) {
    std::atomic<bool> done{false};
    std::thread caller([&] {
      call();
      done = true;
    });
    EXPECT_TRUE(e2e::WaitFor([&] { return done.load(); }, 5000, 1));
    caller.join();
  }
};

}  // namespace

TEST_F(PanelLayerHolds, AnotherProgramCannotHideMoveOrClearThePanelLayerWhileLocked) {
  LockScreen(true, true);
  ASSERT_TRUE(LockState.IsLocked);
  HWND panel = Pattern().PanelWindow();
  ASSERT_TRUE(Pattern().PanelShown());
  const RECT area = Pattern().PanelArea();
  ASSERT_GT(area.right - area.left, 0);

  // As the program left it: shown, in place, layered, painted by its own pushes only.
  const auto expectIntact = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_TRUE(IsWindowVisible(panel));
    EXPECT_FALSE(IsIconic(panel));
    RECT now{};
    GetWindowRect(panel, &now);
    EXPECT_TRUE(EqualRect(&now, &area)) << now.left << "," << now.top << " " << now.right - now.left << "x"
                                        << now.bottom - now.top;
    EXPECT_TRUE(GetWindowLongW(panel, GWL_EXSTYLE) & WS_EX_LAYERED);
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    EXPECT_FALSE(GetLayeredWindowAttributes(panel, &key, &alpha, &flags))
        << "constant alpha " << static_cast<int>(alpha) << " set by someone else";
  };
  // Also what the keep-on-top check reads as "untouched", or it would push the layer again at every tick.
  expectIntact("after the lock");

  const struct {
    const char* label;
    std::function<void(HWND)> call;
    // No message lets the window refuse it (under Wine, refusing a style change in
    // WM_STYLECHANGING did not keep the layered style):
    // the next keep-on-top check mends it.
    bool putRightOnTheTick;
  } calls[] = {
      {"ShowWindow(SW_HIDE)", [](HWND h) { ShowWindow(h, SW_HIDE); }, false},
      {"SetWindowPos(SWP_HIDEWINDOW)",
       [](HWND h) { SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW); },
       false},
      {"moved off screen", [](HWND h) { MoveWindow(h, -5000, -5000, 320, 320, TRUE); }, false},
      {"shrunk to a pixel",
       [](HWND h) { SetWindowPos(h, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); }, false},
      {"layered style taken away",
       [](HWND h) { SetWindowLongW(h, GWL_EXSTYLE, GetWindowLongW(h, GWL_EXSTYLE) & ~WS_EX_LAYERED); }, true},
      {"made transparent", [](HWND h) { SetLayeredWindowAttributes(h, 0, 0, LWA_ALPHA); }, true},
      {"ShowWindow(SW_MINIMIZE)", [](HWND h) { ShowWindow(h, SW_MINIMIZE); }, true},
  };
  for (const auto& c : calls) {
    CallFromAnotherThread([&] { c.call(panel); });
    if (c.putRightOnTheTick) App::Forms.Lock->KeepOnTopTick();
    expectIntact(c.label);
  }

  // The program's own hide still works: the unlock takes the layer away.
  LockScreen(false, false);
  EXPECT_FALSE(IsWindowVisible(panel));
}

// The full-screen windows of the lock keep their place and size too: another
// program that moves one away or shrinks it would uncover the desktop.
TEST_F(PanelLayerHolds, AnotherProgramCannotMoveOrShrinkTheCoverOrThePatternWindowWhileLocked) {
  LockScreen(true, true);
  ASSERT_TRUE(LockState.IsLocked);
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const struct {
    const char* label;
    std::function<void(HWND)> call;
  } calls[] = {
      {"moved off screen", [](HWND h) { MoveWindow(h, -5000, -5000, 800, 600, TRUE); }},
      {"shrunk to a pixel",
       [](HWND h) { SetWindowPos(h, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); }},
      {"moved and sized at once",
       [](HWND h) { SetWindowPos(h, nullptr, 300, 200, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE); }},
  };
  for (HWND window : {Cover().hwnd(), Pattern().hwnd()}) {
    for (const auto& c : calls) {
      SCOPED_TRACE(c.label);
      CallFromAnotherThread([&] { c.call(window); });
      RECT now{};
      GetWindowRect(window, &now);
      EXPECT_TRUE(EqualRect(&now, &screen))
          << now.left << "," << now.top << " " << now.right - now.left << "x" << now.bottom - now.top;
      EXPECT_TRUE(IsWindowVisible(window));
    }
  }

  // The program's own refit still moves them (a display change does).
  LockScreen(false, false);
  MoveWindow(Cover().hwnd(), 10, 10, 200, 200, FALSE);
  RECT moved{};
  GetWindowRect(Cover().hwnd(), &moved);
  EXPECT_EQ(moved.left, 10) << "unlocked, the cover is the program's to place";
  Cover().Refit(screen);
}
