// Pictures from the program's resources and from the user's file, and the
// screen values.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "core/BackgroundLoad.h"
#include "core/ImageCache.h"
#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "lockscreen/rules/GridModel.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/win/LockScreenWorld.h"

namespace {

std::wstring TempFile(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

bool SavePng(Gdiplus::Bitmap& bitmap, const std::wstring& path) {
  const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

uint32_t BackgroundPixel(int x, int y) {
  Gdiplus::Color c;
  static_cast<Gdiplus::Bitmap*>(ImageCache.Images[kSlotBackground].get())->GetPixel(x, y, &c);
  return c.GetValue();
}

// Restores the built-in background after a test that loaded another.
class BackgroundTest : public LockScreenTest {
 protected:
  void TearDown() override {
    Config.BackgroundImage = FixedText(L"", kBackgroundImageLength);
    ReloadBackground(kSlotBackground);
    LockScreenTest::TearDown();
  }
};

}  // namespace

TEST_F(BackgroundTest, UserPictureIsStretchedToTheScreenEvenWithBlanksAndANulAfterItsPath) {
  const std::wstring path = TempFile(L"padlume-user-background.png");
  {
    Gdiplus::Bitmap picture(64, 48, PixelFormat32bppARGB);
    Gdiplus::Graphics g(static_cast<Gdiplus::Image*>(&picture));
    g.Clear(Gdiplus::Color(0xFF2080C0));
    ASSERT_TRUE(SavePng(picture, path));
  }
  Config.BackgroundImage = FixedText(path + L"   " + std::wstring(1, L'\0') + L"junk", kBackgroundImageLength);
  ReloadBackground(kSlotBackground);
  Gdiplus::Image* image = ImageCache.Images[kSlotBackground].get();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(static_cast<int>(image->GetWidth()), ScreenValues::ScreenWidthPx);
  EXPECT_EQ(static_cast<int>(image->GetHeight()), ScreenValues::ScreenHeightPx);
  // Stretched, not cropped: the colour reaches every edge, with no faded frame.
  for (const auto& p : {POINT{0, 0}, POINT{ScreenValues::ScreenWidthPx - 1, ScreenValues::ScreenHeightPx - 1},
                        POINT{ScreenValues::ScreenWidthPx / 2, 0}})
    EXPECT_EQ(BackgroundPixel(p.x, p.y), 0xFF2080C0u) << p.x << "," << p.y;
  // The field is stored back cut at its NUL, still 256 characters.
  EXPECT_EQ(Config.BackgroundImage.size(), kBackgroundImageLength);
  EXPECT_EQ(TrimNull(Config.BackgroundImage), path);
  DeleteFileW(path.c_str());
}

TEST_F(BackgroundTest, MissingUserPictureFallsBackToTheBuiltInOneAndABrokenOneLeavesTheSlotEmpty) {
  Config.BackgroundImage = FixedText(L"C:\\no such folder\\gone.jpg", kBackgroundImageLength);
  ReloadBackground(kSlotBackground);
  ASSERT_NE(ImageCache.Images[kSlotBackground], nullptr) << "the built-in picture";
  EXPECT_EQ(static_cast<int>(ImageCache.Images[kSlotBackground]->GetWidth()), ScreenValues::ScreenWidthPx);

  const std::wstring broken = TempFile(L"padlume-broken.jpg");
  std::ofstream(broken.c_str(), std::ios::binary) << "this is not a picture";
  Config.BackgroundImage = FixedText(broken, kBackgroundImageLength);
  ReloadBackground(kSlotBackground);
  EXPECT_EQ(ImageCache.Images[kSlotBackground], nullptr);
  // The cover then rests on plain black.
  Cover().IniBackground();
  EXPECT_EQ(Cover().Surface().Pixel(ScreenValues::ScreenWidthPx / 2, ScreenValues::ScreenHeightPx / 2), 0xFF000000u);
  DeleteFileW(broken.c_str());
}

// The background made on a worker while the lock starts: a picture the worker
// could not make (here: the file was not a picture yet) is made again when
// the lock takes it, so the cover does not stay black for the whole lock.
TEST_F(BackgroundTest, ABackgroundTheWorkerCouldNotMakeIsMadeAgainWhenTaken) {
  const std::wstring path = TempFile(L"padlume-late-background.png");
  std::ofstream(path.c_str(), std::ios::binary) << "not a picture yet";
  BackgroundLoad load;
  load.Start(path, 80, 60);
  ASSERT_TRUE(e2e::WaitFor([&] { return load.Done(); }, 10000));
  {
    Gdiplus::Bitmap picture(16, 12, PixelFormat32bppARGB);
    Gdiplus::Graphics g(static_cast<Gdiplus::Image*>(&picture));
    g.Clear(Gdiplus::Color(0xFF2080C0));
    ASSERT_TRUE(SavePng(picture, path));
  }
  ASSERT_TRUE(load.Finish(10000));
  ASSERT_NE(ImageCache.Images[kSlotBackground], nullptr);
  EXPECT_EQ(ImageCache.Images[kSlotBackground]->GetWidth(), 80u);
  EXPECT_EQ(BackgroundPixel(40, 30), 0xFF2080C0u);
  DeleteFileW(path.c_str());
}

// A picture file whose read does not return (a network share that went
// away; here a reader that waits until the test lets it go) holds up neither
// the lock, which waits a bounded time for the background, nor the unlock or
// the program's end, which drop the load without waiting for its worker. The
// worker left behind ends on its own once the read returns.
TEST_F(BackgroundTest, APictureFileThatDoesNotAnswerHoldsUpNeitherTheLockNorTheUnlock) {
  UniqueKernelHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(release);
  auto ended = std::make_shared<std::atomic<bool>>(false);
  {
    BackgroundLoad load([event = release.get(), ended](const std::wstring&, int, int) {
      WaitForSingleObject(event, 20000);
      *ended = true;
      return std::unique_ptr<Gdiplus::Bitmap>();
    });
    ASSERT_TRUE(load.Start(L"C:\\away\\picture.jpg", 80, 60));
    EXPECT_FALSE(load.Finish(300)) << "the picture cannot be there yet";
    EXPECT_TRUE(load.Pending());
  }  // dropped here, as the unlock drops it: without waiting for the read
  EXPECT_FALSE(*ended);
  SetEvent(release.get());
  EXPECT_TRUE(e2e::WaitFor([&] { return ended->load(); }, 10000));
}

// The background scaled to the screen is kept in a file between locks. A
// kept copy is used only when it was made from the same picture file (path,
// size, time) for the same screen (size, DPI) and is whole: anything else is
// made anew from the picture, never shown, and the file is written again.
TEST_F(BackgroundTest, AKeptCopyThatDoesNotMatchOrIsDamagedIsMadeAnewAndNeverShown) {
  const std::wstring path = TempFile(L"padlume-kept-background.png");
  const std::wstring kept = BackgroundCacheFile();
  ASSERT_FALSE(kept.empty());
  auto save = [&](Gdiplus::ARGB colour, int secondsLater) {
    {
      Gdiplus::Bitmap picture(64, 48, PixelFormat32bppARGB);
      Gdiplus::Graphics g(static_cast<Gdiplus::Image*>(&picture));
      g.Clear(Gdiplus::Color(colour));
      ASSERT_TRUE(SavePng(picture, path));
    }
    // A picture saved again within the same tick of the file system's clock still gets another time.
    UniqueKernelHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                        nullptr));
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    FILETIME t{};
    GetSystemTimeAsFileTime(&t);
    ULARGE_INTEGER v{};
    v.LowPart = t.dwLowDateTime;
    v.HighPart = t.dwHighDateTime;
    v.QuadPart += static_cast<ULONGLONG>(secondsLater) * 10000000ull;
    t.dwLowDateTime = v.LowPart;
    t.dwHighDateTime = v.HighPart;
    ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &t));
  };
  // Changes one byte of the kept file at `offset` from its start (negative: from its end), or cuts it short.
  auto spoil = [&](LONGLONG offset, bool cut) {
    UniqueKernelHandle file(
        CreateFileW(kept.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{}, at{};
    ASSERT_TRUE(GetFileSizeEx(file.get(), &size));
    at.QuadPart = offset < 0 ? size.QuadPart + offset : offset;
    ASSERT_TRUE(SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN));
    if (cut) {
      ASSERT_TRUE(SetEndOfFile(file.get()));
      return;
    }
    uint8_t byte = 0;
    DWORD n = 0;
    ASSERT_TRUE(ReadFile(file.get(), &byte, 1, &n, nullptr));
    byte ^= 0x5A;
    ASSERT_TRUE(SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN));
    ASSERT_TRUE(WriteFile(file.get(), &byte, 1, &n, nullptr));
  };
  auto colourAt = [](Gdiplus::Bitmap& picture, int x, int y) {
    Gdiplus::Color c;
    picture.GetPixel(x, y, &c);
    return c.GetValue();
  };
  constexpr Gdiplus::ARGB kFirst = 0xFF2080C0, kSecond = 0xFF40A020;
  const struct {
    const char* what;
    std::function<void()> change;
    Gdiplus::ARGB shows;
    int width;
  } cases[] = {
      {"nothing changed: the kept copy is read back", [] {}, kFirst, 80},
      {"a pixel damaged", [&] { spoil(-7, false); }, kFirst, 80},
      {"the file cut short", [&] { spoil(-4, true); }, kFirst, 80},
      {"the header damaged", [&] { spoil(2, false); }, kFirst, 80},
      {"only the header left", [&] { spoil(60, true); }, kFirst, 80},
      {"the picture saved again", [&] { save(kSecond, 3); }, kSecond, 80},
      {"another screen size", [] {}, kFirst, 96},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    save(kFirst, 0);
    DeleteFileW(kept.c_str());
    const auto made = MakeBackgroundPicture(path, 80, 60);
    ASSERT_NE(made, nullptr);
    const auto read = ReadCachedBackground(kept, BackgroundCacheKey(path, 80, 60));
    ASSERT_NE(read, nullptr) << "the picture made was kept";
    const auto* madePixels = dynamic_cast<PixelPicture*>(made.get());
    ASSERT_NE(madePixels, nullptr);
    EXPECT_TRUE(read->Pixels().Pixels == madePixels->Pixels().Pixels) << "read back as made";

    c.change();
    const auto again = MakeBackgroundPicture(path, c.width, 60);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<int>(again->GetWidth()), c.width);
    for (const auto& p : {POINT{0, 0}, POINT{c.width / 2, 30}, POINT{c.width - 1, 59}})
      EXPECT_EQ(colourAt(*again, p.x, p.y), c.shows) << p.x << "," << p.y;
    EXPECT_NE(ReadCachedBackground(kept, BackgroundCacheKey(path, c.width, 60)), nullptr) << "kept again";
  }
  DeleteFileW(path.c_str());
  DeleteFileW(kept.c_str());
}

TEST_F(LockScreenTest, PicturesFromTheResourcesFillTheirSlots) {
  ASSERT_NE(ImageCache.Images[kSlotBackground], nullptr);
  for (int slot : {kSlotPanel, kSlotBlueRing, kSlotRedRing, kSlotAlarmRed, kSlotAlarmBlue})
    EXPECT_NE(ImageCache.Cached[slot], nullptr) << "slot " << slot;
  for (int slot : {kSlotSmallBlueRing, kSlotSmallRedRing}) {
    ASSERT_NE(ImageCache.Images[slot], nullptr) << "slot " << slot;
    EXPECT_EQ(ImageCache.Images[slot]->GetWidth(), 37u);
  }
  auto red = LoadResourcePicture(L"ALARMRED");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->GetWidth(), 235u);
  EXPECT_EQ(red->GetHeight(), 256u);
  EXPECT_EQ(LoadResourcePicture(L"NOSUCHPICTURE"), nullptr);
}

TEST_F(LockScreenTest, ScreenValuesAndTheAlarmPicturePlace) {
  EXPECT_EQ(ScreenValues::ScreenWidthPx, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(ScreenValues::ScreenHeightPx, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(ScreenValues::FadeAlpha[16], 128);
  EXPECT_EQ(ScreenValues::FadeAlpha[31], 247);
  EXPECT_EQ(ScreenValues::FadeAlpha[32], 255);
  EXPECT_EQ(PatternGrid::Grid.LockDots[kAlarmPictureEntry].Left,
            RoundHalfEven((ScreenValues::ScreenWidthPx - 235) / 2.0));
  if (ScreenValues::ScreenWidthPx == 1366 && ScreenValues::ScreenHeightPx == 768) {
    EXPECT_EQ(PatternGrid::Grid.LockDots[kAlarmPictureEntry].Left, 566);
    EXPECT_EQ(PatternGrid::Grid.LockDots[kAlarmPictureEntry].Top, 256);
  }
  EXPECT_EQ(ScreenValues::AlertText, L"请别碰我的电脑！");

  // The warning word is cut at a NUL, stored back padded, and drawn trimmed.
  const std::wstring saved = Config.AlertWord;
  Config.AlertWord = FixedText(L"  别动  " + std::wstring(1, L'\0') + L"rest", kAlertWordLength);
  InitScreenMetrics();
  EXPECT_EQ(ScreenValues::AlertText, L"别动");
  EXPECT_EQ(Config.AlertWord, FixedText(L"  别动  ", kAlertWordLength));
  Config.AlertWord = saved;
  InitScreenMetrics();
}
