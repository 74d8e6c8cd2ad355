#pragma once
// The lock screen of the running test program: GDI+, the screen values, the
// cover and the pattern window, and the pictures, set up once and shared by
// the drawing and input tests. Each test borrows the lock into `Forms`
// (other tests may put their own forms there) and gives it back.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "app/LockController.h"
#include "lockscreen/FrmPattern.h"
#include "session/FrmBackground.h"

struct LockScreenWorld {
  static LockScreenWorld& Get();
  static void ShutDown();

  std::unique_ptr<LockController> Lock;  // the cover and the pattern window
  ULONG_PTR GdiplusToken = 0;
};

// Fixture: the lock lent to `Forms`, the pattern window at rest, no drag, unlocked flags.
class LockScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  FrmPattern& Pattern();
  FrmBackground& Cover();
};

// A picture of the screen's size with shapes and gradients, used as the background.
std::unique_ptr<Gdiplus::Bitmap> MakeTestPicture(int width, int height, uint32_t seed);

// Premultiplied source-over of an ARGB colour onto a premultiplied pixel.
uint32_t Over(uint32_t srcArgb, uint32_t dstPremultiplied);
// Each channel within the tolerance.
bool NearPixel(uint32_t a, uint32_t b, int tolerance);
inline int AlphaOf(uint32_t pixel) { return static_cast<int>(pixel >> 24); }
