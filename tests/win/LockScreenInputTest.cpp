// The pattern window driven with real input (SendInput): press on a dot,
// drag through more dots, Esc, release, with the screen read back and saved
// as screenshots of the resting lock screen, a drag and the red check state.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/ImageCache.h"
#include "core/rules/ConfigRecord.h"
#include "lockscreen/rules/GridModel.h"
#include "core/rules/LockState.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/win/LockScreenWorld.h"

namespace {

POINT Centre(int dot) {
  return POINT{PatternGrid::Grid.LockDots[dot].CenterX, PatternGrid::Grid.LockDots[dot].CenterY};
}

bool IsBlue(COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 110; }
bool IsRed(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; }
bool IsWhite(COLORREF c) {
  return GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240;
}

// Moves the pointer in small steps, letting the window handle each move.
void MoveThrough(POINT from, POINT to) {
  const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) / 8 + 1;
  for (int s = 1; s <= steps; ++s) {
    e2e::MouseMoveTo(from.x + (to.x - from.x) * s / steps, from.y + (to.y - from.y) * s / steps);
    e2e::Settle(8);
  }
}

std::vector<int32_t> Drawn(const FrmPattern& form) {
  std::vector<int32_t> dots;
  for (int32_t d : form.DrawnPattern.Dots())
    if (d != 0) dots.push_back(d);
  return dots;
}

class LockScreenInput : public LockScreenTest {
 protected:
  void SetUp() override {
    LockScreenTest::SetUp();
    // A stored pattern the test never draws, and no alert for wrong ones.
    Config.GridSize = 0;
    SetDefaultPattern(Config);
    Config.AlertThreshold = 0;
    Config.AlertMode = 0;
    Pattern().Timer2_Timer();
    Cover().IniBackground();
    Cover().ShowTopmost();
    Pattern().ShowTopmostFocused();
    Pattern().PatternNormal();
    // The panel's dots are on the screen.
    ASSERT_TRUE(e2e::WaitFor(
        [] {
          const COLORREF c = e2e::ScreenPixel(Centre(5).x, Centre(5).y);
          return GetRValue(c) > 140 && GetRValue(c) < 230 && std::abs(GetRValue(c) - GetGValue(c)) < 12 &&
                 std::abs(GetGValue(c) - GetBValue(c)) < 12;
        },
        5000));
  }
};

}  // namespace

TEST_F(LockScreenInput, DragDrawsBlueLinesAndRingsEscClearsAndReleaseShowsRedBeforeTheCheck) {
  FrmPattern& form = Pattern();
  EXPECT_EQ(GetFocus(), form.hwnd()) << "the pattern window has the keyboard for Esc";
  EXPECT_TRUE(e2e::SaveScreenshot(L"lockscreen_resting.png"));

  // Press on dot 1, drag over dot 2 to dot 3.
  const POINT one = Centre(1), two = Centre(2), three = Centre(3);
  e2e::MouseMoveTo(one.x, one.y);
  e2e::Settle(30);
  e2e::MouseDown(one.x, one.y);
  ASSERT_TRUE(e2e::WaitFor([&] { return form.IsDrawing; }, 3000));
  EXPECT_EQ(GetCapture(), form.hwnd()) << "the drag holds the mouse";
  MoveThrough(one, two);
  MoveThrough(two, three);
  ASSERT_TRUE(e2e::WaitFor([&] { return Drawn(form) == std::vector<int32_t>{1, 2, 3}; }, 3000));

  // On the screen: blue line between the rings, blue ring outlines, white discs.
  const int between = (one.x + two.x) / 2;
  EXPECT_TRUE(e2e::WaitFor([&] { return IsBlue(e2e::ScreenPixel(between, one.y)); }, 3000));
  EXPECT_TRUE(IsBlue(e2e::ScreenPixel(three.x, PatternGrid::Grid.LockDots[3].RingTop)));
  EXPECT_TRUE(IsWhite(e2e::ScreenPixel(two.x, two.y)));
  EXPECT_TRUE(e2e::SaveScreenshot(L"lockscreen_drag.png"));

  // Esc cancels: the pattern disappears and the release checks nothing.
  e2e::KeyDown(VK_ESCAPE);
  e2e::KeyUp(VK_ESCAPE);
  ASSERT_TRUE(e2e::WaitFor([&] { return !form.IsDrawing; }, 3000));
  EXPECT_TRUE(e2e::WaitFor([&] { return !IsBlue(e2e::ScreenPixel(between, one.y)); }, 3000));
  EXPECT_FALSE(IsWhite(e2e::ScreenPixel(two.x, two.y)));
  const DWORD before = GetTickCount();
  e2e::MouseUp(three.x, three.y);
  e2e::Settle(100);
  EXPECT_LT(GetTickCount() - before, 600u) << "no 700 ms check after Esc";
  EXPECT_FALSE(form.IsDrawing);
  EXPECT_EQ(GetCapture(), nullptr);

  // A press off every dot starts nothing.
  e2e::MouseMoveTo(10, 10);
  e2e::Settle(20);
  e2e::MouseDown(10, 10);
  e2e::Settle(50);
  EXPECT_FALSE(form.IsDrawing);
  MoveThrough(POINT{10, 10}, one);
  e2e::MouseUp(one.x, one.y);
  e2e::Settle(50);
  EXPECT_TRUE(Drawn(form).empty());

  // A wrong pattern released: red for 700 ms while it is checked, then the
  // resting picture. The window answers meanwhile (its key is derived on a
  // thread of its own): another thread watches the screen and asks it.
  std::atomic<bool> sawRed{false}, answered{false}, stop{false};
  std::thread watcher([&] {
    e2e::WaitFor([&] { return stop || IsRed(e2e::ScreenPixel(between, one.y)); }, 8000, 10);
    if (!stop && IsRed(e2e::ScreenPixel(between, one.y))) {
      sawRed = true;
      DWORD_PTR result = 0;
      answered = SendMessageTimeoutW(form.hwnd(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 300, &result) != 0 &&
                 IsRed(e2e::ScreenPixel(between, one.y));
      e2e::SaveScreenshot(L"lockscreen_check.png");
    }
  });
  const POINT seven = Centre(7), five = Centre(5);
  e2e::MouseMoveTo(seven.x, seven.y);
  e2e::Settle(20);
  e2e::MouseDown(seven.x, seven.y);
  MoveThrough(seven, five);
  MoveThrough(five, one);
  MoveThrough(one, two);
  e2e::Settle(50);
  EXPECT_EQ(Drawn(form), (std::vector<int32_t>{7, 5, 1, 2}));
  e2e::MouseUp(two.x, two.y);
  const DWORD released = GetTickCount();
  e2e::WaitFor([&] { return !form.IsDrawing; }, 5000);
  const DWORD held = GetTickCount() - released;
  stop = true;
  watcher.join();
  EXPECT_TRUE(sawRed) << "the released pattern turns red";
  EXPECT_TRUE(answered) << "the window answers while the pattern is checked";
  EXPECT_GE(held, 650u) << "shown for 700 ms before the check";
  EXPECT_TRUE(e2e::WaitFor([&] { return !IsRed(e2e::ScreenPixel(between, one.y)); }, 3000)) << "then cleared";
  EXPECT_FALSE(LockState.IsLocked);
}

TEST_F(LockScreenInput, CoverKeepsTheLockOnTopAndTheKeyboardWithThePatternWindow) {
  FrmPattern& pattern = Pattern();
  FrmBackground& cover = Cover();
  LockState.IsLocked = true;

  // Another window takes the foreground: within the 50 ms check both lock
  // windows are on top again and the pattern window has the focus.
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  ASSERT_TRUE(e2e::WaitFor([&] { return GetForegroundWindow() == other; }, 3000));
  cover.EnableTimer1(true);
  EXPECT_TRUE(e2e::WaitFor([&] { return GetForegroundWindow() == pattern.hwnd(); }, 3000));
  EXPECT_EQ(GetFocus(), pattern.hwnd());
  cover.EnableTimer1(false);
  DestroyWindow(other);

  // Focus that lands on the cover goes on to the pattern window.
  SetFocus(cover.hwnd());
  EXPECT_EQ(GetFocus(), pattern.hwnd());

  // Alt+F4 closes nothing.
  e2e::KeyChord({VK_MENU, VK_F4});
  e2e::Settle(200);
  EXPECT_TRUE(IsWindow(pattern.hwnd()) && IsWindowVisible(pattern.hwnd()));
  EXPECT_TRUE(IsWindow(cover.hwnd()) && IsWindowVisible(cover.hwnd()));

  // Faded out after idle time: the next mouse move brings the pattern window back.
  for (int i = 1; i <= 32; ++i) pattern.ExUpdateGDIPlus(static_cast<uint8_t>(ScreenValues::FadeAlpha[32 - i]));
  LockState.LockWindowHidden = true;
  LockState.MonitorIsOff = true;
  e2e::MouseMoveTo(40, 40);
  e2e::Settle(30);
  e2e::MouseMoveTo(60, 50);
  EXPECT_TRUE(e2e::WaitFor([&] { return !LockState.LockWindowHidden && pattern.WindowAlpha() == 255; }, 3000))
      << "hidden " << LockState.LockWindowHidden << " alpha " << int(pattern.WindowAlpha());
  EXPECT_FALSE(LockState.MonitorIsOff);
  EXPECT_EQ(GetForegroundWindow(), pattern.hwnd());

  // The cover brings it back on a move (where the system hands the move to
  // the cover) and on a click.
  for (auto handler : {&FrmBackground::Form_MouseMove, &FrmBackground::Form_Click}) {
    pattern.ExUpdateGDIPlus(0);
    LockState.LockWindowHidden = true;
    LockState.MonitorIsOff = true;
    (cover.*handler)();
    EXPECT_EQ(pattern.WindowAlpha(), 255);
    EXPECT_FALSE(LockState.LockWindowHidden);
    EXPECT_FALSE(LockState.MonitorIsOff);
  }
  // Shown and not faded, a move over the cover only restarts the auto-hide countdown.
  LockState.LockIdleBase = -7;
  pattern.ExUpdateGDIPlus(200);
  cover.Form_MouseMove();
  EXPECT_GE(LockState.LockIdleBase, 0);
  EXPECT_EQ(pattern.WindowAlpha(), 200) << "not redrawn";
}

// The mouse can be taken away mid-drag (Win+L, Ctrl+Alt+Del, a window that
// captures it). The drag then ends as with Esc: the moves that follow add no
// dot, and the release checks and counts nothing.
TEST_F(LockScreenInput, LosingTheMouseMidDragEndsTheDragLikeEsc) {
  FrmPattern& form = Pattern();
  Config.AlertThreshold = 5;  // a checked wrong pattern would count
  Config.AlertMode = 1;
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  const struct {
    const char* label;
    void (*takeAway)(HWND pattern, HWND other);
  } cases[] = {
      {"another window captures the mouse",
       [](HWND, HWND w) {
         SetCapture(w);
         ReleaseCapture();
       }},
      {"the system cancels the mode", [](HWND p, HWND) { SendMessageW(p, WM_CANCELMODE, 0, 0); }},
  };
  const POINT one = Centre(1), two = Centre(2), three = Centre(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    form.FailCount = 0;
    e2e::MouseMoveTo(one.x, one.y);
    e2e::Settle(30);
    e2e::MouseDown(one.x, one.y);
    ASSERT_TRUE(e2e::WaitFor([&] { return form.IsDrawing; }, 3000));
    MoveThrough(one, two);
    ASSERT_TRUE(e2e::WaitFor([&] { return Drawn(form) == std::vector<int32_t>{1, 2}; }, 3000));

    c.takeAway(form.hwnd(), other);
    EXPECT_FALSE(form.IsDrawing);
    EXPECT_NE(GetCapture(), form.hwnd());

    // The button is still down: moving on over dot 3 adds nothing.
    MoveThrough(two, three);
    e2e::Settle(50);
    EXPECT_EQ(Drawn(form), (std::vector<int32_t>{1, 2}));
    const DWORD before = GetTickCount();
    e2e::MouseUp(three.x, three.y);
    e2e::Settle(100);
    EXPECT_LT(GetTickCount() - before, 600u) << "no 700 ms check";
    EXPECT_EQ(form.FailCount, 0) << "the release counted a wrong pattern";
    EXPECT_FALSE(form.IsDrawing);
  }
  DestroyWindow(other);
}

// Keys typed on the focused pattern window draw the pattern; a key posted by
// another program draws nothing; a press cancels a pattern from the keys and
// a key a drag; a release ends no pattern from the keys; Enter checks once.
TEST_F(LockScreenInput, TypedKeysDrawThePatternAndTheMouseAndTheKeysCancelEachOther) {
  FrmPattern& form = Pattern();
  Config.AlertThreshold = 5;  // wrong patterns are counted (FailCount), far from an alert
  Config.AlertMode = 1;
  ASSERT_EQ(GetFocus(), form.hwnd());

  PostMessageW(form.hwnd(), WM_KEYDOWN, '5', 0);
  PostMessageW(form.hwnd(), WM_KEYDOWN, VK_RIGHT, 0);
  e2e::Settle(100);
  EXPECT_TRUE(Drawn(form).empty()) << "a posted key drew a dot";
  EXPECT_EQ(form.FocusDot(), 0) << "a posted key showed the ring";

  e2e::KeyPress('1');
  e2e::KeyPress('2');
  ASSERT_TRUE(e2e::WaitFor([&] { return Drawn(form) == std::vector<int32_t>{1, 2}; }, 3000));
  EXPECT_TRUE(form.IsDrawing);
  EXPECT_EQ(form.FocusDot(), 2);
  // A release without a press ends nothing; a press off the dots cancels the typed pattern.
  const POINT one = Centre(1), two = Centre(2), five = Centre(5);
  const POINT between{(one.x + five.x) / 2, (one.y + five.y) / 2};
  e2e::MouseUp(between.x, between.y);
  e2e::Settle(100);
  EXPECT_EQ(Drawn(form), (std::vector<int32_t>{1, 2}));
  e2e::MouseDown(between.x, between.y);
  ASSERT_TRUE(e2e::WaitFor([&] { return !form.IsDrawing && Drawn(form).empty(); }, 3000));
  EXPECT_EQ(form.FocusDot(), 0) << "the press hides the ring";
  e2e::MouseUp(between.x, between.y);

  // A key during a drag ends the drag; the drag's release checks nothing.
  e2e::MouseMoveTo(one.x, one.y);
  e2e::Settle(30);
  e2e::MouseDown(one.x, one.y);
  MoveThrough(one, two);
  ASSERT_TRUE(e2e::WaitFor([&] { return Drawn(form) == std::vector<int32_t>{1, 2}; }, 3000));
  e2e::KeyPress('9');
  ASSERT_TRUE(e2e::WaitFor([&] { return Drawn(form) == std::vector<int32_t>{9}; }, 3000));
  MoveThrough(two, five);
  e2e::MouseUp(five.x, five.y);
  e2e::Settle(100);
  EXPECT_EQ(Drawn(form), (std::vector<int32_t>{9})) << "the mouse went on drawing into the typed pattern";
  EXPECT_EQ(form.FailCount, 0) << "the release checked the typed pattern";
  EXPECT_EQ(GetCapture(), nullptr);

  // Enter checks it, once, however long it is held.
  e2e::KeyDown(VK_RETURN);
  e2e::KeyDown(VK_RETURN);
  e2e::KeyDown(VK_RETURN);
  e2e::KeyUp(VK_RETURN);
  ASSERT_TRUE(e2e::WaitFor([&] { return !form.IsDrawing; }, 3000));
  e2e::Settle(100);
  EXPECT_EQ(form.FailCount, 1);
  EXPECT_EQ(form.FocusDot(), 9) << "the ring stays for the next try";
}
