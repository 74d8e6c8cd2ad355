#pragma once
// The lock screen of the running test program for the drawing and input
// tests. GDI+ and the screen values are set up once; each test gets a new
// cover, pattern window and pictures, loaded as the program loads them and
// released after the test, so that no window, timer, hotkey or picture of
// one test reaches the next.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "app/LockController.h"
#include "core/rules/ConfigRecord.h"
#include "lockscreen/FrmPattern.h"
#include "session/FrmBackground.h"
#include "tests/win/KnownState.h"

struct LockScreenWorld {
  static LockScreenWorld& Get();
  static void ShutDown();

  ULONG_PTR GdiplusToken = 0;
};

// Fixture: a new cover and pattern window in `Forms` and the pictures loaded,
// the pattern window at rest, no drag, unlocked flags; all released afterwards.
class LockScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  FrmPattern& Pattern();
  FrmBackground& Cover();
};

// Fixture: the whole lock sequence on those forms. A plain lock (no effects,
// no keyboard lock, no network cut, no idle actions) unless a test sets
// otherwise; afterwards unlocked, the keyboard hook and the policies gone, the
// configuration and the shell windows as they were (the lock hides the shell
// windows and the unlock shows them).
class PlainLockTest : public LockScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  ShellWindowsKept shellWindows_;
  ConfigRecord savedConfig_;
};

// A picture of the screen's size with shapes and gradients, used as the background.
std::unique_ptr<Gdiplus::Bitmap> MakeTestPicture(int width, int height, uint32_t seed);

// Premultiplied source-over of an ARGB colour onto a premultiplied pixel.
uint32_t Over(uint32_t srcArgb, uint32_t dstPremultiplied);
// Each channel within the tolerance.
bool NearPixel(uint32_t a, uint32_t b, int tolerance);
inline int AlphaOf(uint32_t pixel) { return static_cast<int>(pixel >> 24); }
