// The verification dialog end to end, opened from the tray menu: its layout,
// a wrong pattern wiped, the right one opening the settings, a press between
// dots, and Cancel.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "lockscreen/rules/GridModel.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/PadlumeApp.h"

using namespace e2e;

namespace {

const wchar_t* const kVerifyTitle = L"Ovix电脑锁 - 验证用户";

class VerifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAppValue(L"FirstRun", std::nullopt);
    ASSERT_TRUE(WriteConfig(QuietConfig()));  // 3 x 3, default pattern 7 4 1 5 9 6 3
    padlume_ = StartPadlume();
    HWND icon = SingleTrayIcon();
    ASSERT_NE(icon, nullptr);
    // Tray menu, second item: the settings, behind the verification dialog.
    const POINT c = CenterOf(icon);
    Click(c.x, c.y, true);
    ASSERT_TRUE(WaitFor([] { return IsWindowVisible(FindWindowW(L"#32768", nullptr)) != FALSE; }, 5000));
    Settle(200);
    KeyChord({VK_DOWN});
    KeyChord({VK_DOWN});
    KeyChord({VK_RETURN});
    dialog_ = WaitTopWindow(padlume_.Pid(), nullptr, kVerifyTitle, 5000);
    ASSERT_NE(dialog_, nullptr);
    picture_ = FindWindowExW(dialog_, nullptr, L"PadlumePicVerify", nullptr);
    ASSERT_NE(picture_, nullptr);
    ComputeGridLayout(layout_, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    Settle(300);
  }
  void TearDown() override { KillAll(kPadlumeExe); }

  // Screen point of dot k's centre, or of a point of the picture.
  POINT Dot(int k) const { return PicturePoint(layout_.DialogDots[k].CenterX, layout_.DialogDots[k].CenterY); }
  POINT PicturePoint(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(picture_, &p);
    return p;
  }
  static POINT Between(POINT a, POINT b) { return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

  // Presses on the first point and moves through the others; the button stays down.
  static void PressAndMove(const std::vector<POINT>& points) {
    MouseMoveTo(points[0].x, points[0].y);
    Settle(30);
    MouseDown(points[0].x, points[0].y);
    Settle(30);
    for (std::size_t i = 1; i < points.size(); ++i) {
      const POINT a = points[i - 1], b = points[i];
      for (int s = 1; s <= 12; ++s) {
        MouseMoveTo(a.x + (b.x - a.x) * s / 12, a.y + (b.y - a.y) * s / 12);
        Sleep(5);
      }
    }
    Settle(100);
  }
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
  PressAndMove({Dot(1), Dot(2), Dot(3)});
  EXPECT_TRUE(IsLineBlue(between12)) << "the line follows the pointer over the dots";
  SaveScreenshot(L"verify-drawing.png");
  MouseUp(Dot(3).x, Dot(3).y);
  EXPECT_TRUE(WaitFor([&] { return IsWhite(between12); }, 3000)) << "the wrong pattern is wiped";
  EXPECT_TRUE(IsWindow(dialog_) && IsWindowVisible(dialog_));
  EXPECT_FALSE(static_cast<bool>(FindMessageBox(padlume_.Pid())));

  // Drawn again, right this time: the dialog goes.
  std::vector<POINT> right;
  for (int k : {7, 4, 1, 5, 9, 6, 3}) right.push_back(Dot(k));
  PressAndMove(right);
  MouseUp(right.back().x, right.back().y);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog_); }, 3000));
}

TEST_F(VerifyTest, PressBetweenDotsDrawsNothing) {
  const POINT between12 = Between(Dot(1), Dot(2));
  // Starts between dots 1 and 4, then crosses 1, 2 and 3.
  PressAndMove({Between(Dot(1), Dot(4)), Dot(1), Dot(2), Dot(3)});
  EXPECT_TRUE(IsWhite(between12));
  MouseUp(Dot(3).x, Dot(3).y);
  Settle(800);
  EXPECT_TRUE(IsWhite(between12));
  EXPECT_TRUE(IsWindowVisible(dialog_));
}

TEST_F(VerifyTest, CancelClosesTheDialog) {
  HWND cancel = FindWindowExW(dialog_, nullptr, L"Button", L"取 消");
  ASSERT_NE(cancel, nullptr);
  const POINT c = CenterOf(cancel);
  Click(c.x, c.y);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog_); }, 3000));
  EXPECT_TRUE(padlume_.Running());
}

}  // namespace
