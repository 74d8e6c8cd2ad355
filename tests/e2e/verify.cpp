// The verification dialog end to end, opened from the tray menu: its layout,
// a wrong pattern wiped, the right one opening the settings, a press between
// dots, and Cancel.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "lockscreen/rules/GridModel.h"
#include "tests/e2e/driver/Dialog.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/PadlumeApp.h"

using namespace e2e;

namespace {

class VerifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PrepareMachine());  // 3 x 3, default pattern 7 4 1 5 9 6 3
    padlume_ = StartPadlume();
    ASSERT_NE(SingleTrayIcon(), nullptr);
    // Tray menu, second item: the settings, behind the verification dialog.
    ASSERT_TRUE(ChooseTrayItem(padlume_.Pid(), TrayItem::Settings));
    dialog_ = WaitTopWindow(padlume_.Pid(), nullptr, kVerifyTitle, 5000);
    ASSERT_NE(dialog_, nullptr);
    picture_ = FindWindowExW(dialog_, nullptr, L"PadlumePicVerify", nullptr);
    ASSERT_NE(picture_, nullptr);
    layout_ = Layout(0);
    Settle(300);
  }
  void TearDown() override { CleanUpMachine(); }

  // Screen point of dot k's centre, or of a point of the picture.
  POINT Dot(int k) const { return PicturePoint(layout_.DialogDots[k].CenterX, layout_.DialogDots[k].CenterY); }
  POINT PicturePoint(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(picture_, &p);
    return p;
  }
  static POINT Between(POINT a, POINT b) { return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

  // The dots on the dialog's picture.
  PatternPath Path(const std::vector<int>& dots) const { return DialogPath(picture_, layout_, dots); }
  static bool IsLineBlue(POINT p) {
    const COLORREF c = ScreenPixel(p.x, p.y);
    return GetBValue(c) > 200 && GetRValue(c) < 80 && GetGValue(c) < 120;
  }
  static bool IsWhite(POINT p) { return ScreenPixel(p.x, p.y) == RGB(255, 255, 255); }

  Program padlume_;
  HWND dialog_ = nullptr;
  HWND picture_ = nullptr;
  GridLayout layout_;
};

TEST_F(VerifyTest, DialogLayout) {
  RECT client{}, picture{};
  GetClientRect(dialog_, &client);
  GetClientRect(picture_, &picture);
  EXPECT_EQ(client.right, 356);
  EXPECT_EQ(client.bottom, 405);
  EXPECT_EQ(picture.right, 320);
  EXPECT_EQ(picture.bottom, 320);
  EXPECT_NE(FindWindowExW(dialog_, nullptr, L"Static", L"在进入设置前请先输入你的解锁模式"), nullptr);
  EXPECT_NE(FindWindowExW(dialog_, nullptr, L"Button", L"取 消"), nullptr);
  EXPECT_TRUE(IsWhite(PicturePoint(2, 2))) << "white panel";
  SaveScreenshot(L"verify-empty.png");
}

TEST_F(VerifyTest, WrongPatternIsWipedAndMayBeDrawnAgain) {
  const POINT between12 = Between(Dot(1), Dot(2));
  PressAndDrag(Path({1, 2, 3}));
  EXPECT_TRUE(IsLineBlue(between12)) << "the line follows the pointer over the dots";
  SaveScreenshot(L"verify-drawing.png");
  MouseUp(Dot(3).x, Dot(3).y);
  EXPECT_TRUE(WaitFor([&] { return IsWhite(between12); }, 3000)) << "the wrong pattern is wiped";
  EXPECT_TRUE(IsWindow(dialog_) && IsWindowVisible(dialog_));
  EXPECT_FALSE(static_cast<bool>(FindMessageBox(padlume_.Pid())));

  // Drawn again, right this time: the dialog goes.
  DrawPattern(Path(kDefaultPattern));
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog_); }, 3000));
}

TEST_F(VerifyTest, PressBetweenDotsDrawsNothing) {
  const POINT between12 = Between(Dot(1), Dot(2));
  // Starts between dots 1 and 4, then crosses 1, 2 and 3.
  PatternPath path = Path({1, 2, 3});
  path.centres.insert(path.centres.begin(), Between(Dot(1), Dot(4)));
  path.dots.clear();  // nothing to watch: nothing is drawn
  PressAndDrag(path, Pace::Steady);
  Settle(100);
  EXPECT_TRUE(IsWhite(between12));
  MouseUp(Dot(3).x, Dot(3).y);
  Settle(800);
  EXPECT_TRUE(IsWhite(between12));
  EXPECT_TRUE(IsWindowVisible(dialog_));
}

TEST_F(VerifyTest, CancelClosesTheDialog) {
  HWND cancel = FindWindowExW(dialog_, nullptr, L"Button", L"取 消");
  ASSERT_NE(cancel, nullptr);
  ClickWindow(cancel);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog_); }, 3000));
  EXPECT_TRUE(padlume_.Running());
}

}  // namespace
