/*
 * Starts GDI+ and the screen values once through a lazily made world object, which the global
 * environment's TearDown frees after the last test. Each LockScreenTest makes a new lock
 * controller in Forms, loads the pictures after it and draws a background if none was loaded;
 * TearDown frees pictures, strips and forms in that order and clears the lock flags. PlainLockTest
 * keeps a copy of the configuration, turns off effects, keyboard lock, network cut and idle
 * actions, and on TearDown unlocks, drops the hook and policies and puts the configuration back.
 * Picture and pixel helpers serve the drawing tests.
 */
#include "tests/win/LockScreenWorld.h"

#include <cstdlib>

#include "app/Forms.h"
#include "core/ImageCache.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "core/ModDraw.h"
#include "core/rules/LockState.h"
#include "lockscreen/rules/GridModel.h"
#include "session/ModHookKeys.h"
#include "session/ShellControl.h"

namespace {

LockScreenWorld* world = nullptr;

class WorldEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { LockScreenWorld::ShutDown(); }
};
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new WorldEnvironment);

}  // namespace

// Only the first call starts GDI+ and resets Config; later calls return the same world, so a value
// a test writes into Config stays for later tests unless that test restores it.
LockScreenWorld& LockScreenWorld::Get() {
  if (world) return *world;
  world = new LockScreenWorld();
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&world->GdiplusToken, &input, nullptr);

  Config = ConfigRecord{};
  Config.GridSize = 0;
  Config.AlertWord = FixedText(L"请别碰我的电脑！", kAlertWordLength);
  InitScreenMetrics();
  return *world;
}

// Does nothing when Get never ran; clearing world lets a later Get build everything again.
void LockScreenWorld::ShutDown() {
  if (!world) return;
  Gdiplus::GdiplusShutdown(world->GdiplusToken);
  delete world;
  world = nullptr;
}

void LockScreenTest::SetUp() {
  LockScreenWorld::Get();
  LockState = LockStateFlags{};
  // In the program's order: the cover and the pattern window, then the
  // pictures (some are cached for the pattern window's surface).
  App::Forms.Lock = LockController::Create();
  ASSERT_TRUE(App::Forms.Lock) << "the forms could not be created";
  LoadImages();
  // An empty background slot after LoadImages gets a screen-sized picture drawn with seed 1.
  if (!ImageCache.Images[kSlotBackground]) {
    // Without a built-in background in this program, a drawn one stands in.
    auto picture = MakeTestPicture(ScreenValues::ScreenWidthPx, ScreenValues::ScreenHeightPx, 1);
    PrepareImage(ScreenValues::ScreenWidthPx, ScreenValues::ScreenHeightPx, picture.get(), kSlotBackground, true);
  }
  Pattern().DrawnPattern.Reset(PatternGrid::Grid.DotCount());
}

void LockScreenTest::TearDown() {
  if (GetCapture()) ReleaseCapture();
  // In the program's order at exit: pictures, strips, the lock's windows.
  ReleaseImages();
  FreeBlindStrips();
  App::Forms.Lock.reset();
  LockState = LockStateFlags{};
}

FrmPattern& LockScreenTest::Pattern() { return App::Forms.Lock->Pattern(); }
FrmBackground& LockScreenTest::Cover() { return App::Forms.Lock->Cover(); }

// The seed sets the gradient's start green, 60 + seed * 40 % 120: seed 1 gives 100, seed 3 gives
// 60. It also reseeds rand, so one seed always draws the same 24 circles.
std::unique_ptr<Gdiplus::Bitmap> MakeTestPicture(int width, int height, uint32_t seed) {
  auto picture = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
  Gdiplus::Graphics g(static_cast<Gdiplus::Image*>(picture.get()));
  Gdiplus::LinearGradientBrush sky(Gdiplus::Point(0, 0), Gdiplus::Point(width, height),
                                   Gdiplus::Color(255, 20, 60 + seed * 40 % 120, 120),
                                   Gdiplus::Color(255, 230, 140, 40));
  g.FillRectangle(&sky, 0, 0, width, height);
  std::srand(seed);
  for (int i = 0; i < 24; ++i) {
    Gdiplus::SolidBrush brush(Gdiplus::Color(static_cast<BYTE>(90 + std::rand() % 120),
                                             static_cast<BYTE>(std::rand() % 256), static_cast<BYTE>(std::rand() % 256),
                                             static_cast<BYTE>(std::rand() % 256)));
    const int r = 20 + std::rand() % (height / 4);
    // The left and top edges run from -r, so circles can stick out past any side.
    g.FillEllipse(&brush, std::rand() % width - r, std::rand() % height - r, 2 * r, 2 * r);
  }
  return picture;
}

// Source channels are multiplied by their alpha here. Example: 0x80FF0000 over 0xFF000000 gives
// red 255 * 128 / 255 = 128 and alpha 128 + 255 * 127 / 255 = 255, so 0xFF800000.
uint32_t Over(uint32_t src, uint32_t dst) {
  const uint32_t sa = src >> 24;
  auto channel = [&](int shift) {
    const uint32_t s = ((src >> shift) & 0xFF) * sa / 255;
    const uint32_t d = (dst >> shift) & 0xFF;
    return (s + d * (255 - sa) / 255) & 0xFF;
  };
  const uint32_t a = sa + (dst >> 24) * (255 - sa) / 255;
  return (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// All four bytes are compared, alpha included.
bool NearPixel(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

void PlainLockTest::SetUp() {
  LockScreenTest::SetUp();
  // Copied after the base SetUp, so TearDown puts back exactly what the test started from.
  savedConfig_ = Config;
  Config.Effects = 0;
  Config.LockKeyboard = 0;
  Config.DisconnectNetwork = 0;
  Config.AutoHideSeconds = Config.AutoLockSeconds = Config.MonitorOffSeconds = 0;
}

void PlainLockTest::TearDown() {
  // Unlocks only when the test left the lock on; the hook and the policies are cleared either way.
  if (LockState.IsLocked) LockScreen(false, false);
  SetKeyboardHook(false);
  ClearLockPolicies();
  Config = savedConfig_;
  LockScreenTest::TearDown();
}
