// The main journey, played for people to watch: the user works, presses
// Win+A, draws a wrong pattern that turns red, then the right one, and the
// screen opens. Real keyboard and mouse input. Each step is saved as a frame
// of the whole display in screenshots\demo\ with a list (frames.txt) that
// scripts/demo.sh turns into an animation:
//
//   NN.png  delay(1/100 s)  step  probe-x probe-y  pointer-x pointer-y
//
// The probe is a point of the screen that shows the step: on the desktop
// (green) for "desktop" and "unlocked", the same point covered for "locked",
// the line between the first two dots for "red"; -1 -1 for the frames in
// between. tests/demo/demo-test.sh reads the frames back from the animation.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/Journey.h"

namespace {

using namespace e2e;

const std::vector<int> kDefaultPattern = {7, 4, 1, 5, 9, 6, 3};
const std::vector<int> kWrongPattern = {1, 2, 3, 6};

// The frames of the animation and their list.
class Film {
 public:
  Film() : dir_(e2e::ScreenshotDir() + L"demo\\") {
    CreateDirectoryW(dir_.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((dir_ + L"*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((dir_ + found.cFileName).c_str());
      } while (FindNextFileW(find, &found));
      FindClose(find);
    }
  }
  ~Film() {
    FILE* f = _wfopen((dir_ + L"frames.txt").c_str(), L"wb");
    if (!f) return;
    for (const std::string& line : lines_) std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }

  // Saves the display as the next frame, shown for `delay` hundredths of a second.
  bool Shoot(const char* step, int delay, POINT probe = {-1, -1}) {
    char name[16];
    std::snprintf(name, sizeof(name), "%02d.png", static_cast<int>(lines_.size()));
    POINT pointer{-1, -1};
    GetCursorPos(&pointer);
    // Read from inside: the picture is taken at once, while a red pattern
    // lasts less than a second.
    if (!e2e::SaveScreenshot(L"demo\\" + std::wstring(name, name + std::strlen(name)))) return false;
    char line[128];
    std::snprintf(line, sizeof(line), "%s %d %s %ld %ld %ld %ld", name, delay, step, probe.x, probe.y, pointer.x,
                  pointer.y);
    lines_.push_back(line);
    return true;
  }

 private:
  std::wstring dir_;
  std::vector<std::string> lines_;
};

class Demo : public ::testing::Test {
 protected:
  void SetUp() override { PrepareMachine(DefaultConfig()); }
  void TearDown() override { CleanUpMachine(); }
};

TEST_F(Demo, PlaysTheMainJourneyFrameByFrame) {
  Film film;
  Desktop desktop;
  e2e::Program padlume = StartPadlume();
  ASSERT_TRUE(padlume.Started());
  const DWORD pid = padlume.Pid();
  ASSERT_TRUE(WaitReady(pid, 20000)) << "Padlume is not ready: " << LockSummary(pid);
  ASSERT_TRUE(IsUnlocked(pid)) << LockSummary(pid);

  // A point of the desktop that the cover hides while locked.
  const POINT onDesktop{60, ScreenHeight() - 60};
  const auto desktopShown = [&] { return IsDesktopGreen(e2e::ScreenPixel(onDesktop.x, onDesktop.y)); };
  desktop.Activate();
  ASSERT_TRUE(e2e::WaitFor(desktopShown, 3000));
  e2e::MouseMoveTo(ScreenWidth() / 2, ScreenHeight() / 2 + 120);
  e2e::Settle(200);
  ASSERT_TRUE(film.Shoot("desktop", 150, onDesktop));

  // Win+A: the picture comes in as blinds.
  PressLockHotkey(desktop);
  e2e::WaitFor([&] { return !desktopShown(); }, 3000, 5);
  ASSERT_TRUE(film.Shoot("locking", 20));
  ASSERT_TRUE(WaitLocked(pid, 10000)) << LockSummary(pid);
  e2e::Settle(400);
  ASSERT_FALSE(desktopShown());
  ASSERT_TRUE(film.Shoot("locked", 180, onDesktop));

  // A wrong pattern: blue while drawn, red when released, then wiped.
  const GridLayout layout = Layout(0);
  const auto wrong = LockPath(layout, kWrongPattern);
  const POINT onWrongLine = LockMidpoint(layout, 1, 2);
  PressAndDrag(wrong, Pace::WatchDots, [&](std::size_t) { film.Shoot("drawing", 35); });
  Release(wrong);
  ASSERT_TRUE(e2e::WaitFor([&] { return IsPatternRed(e2e::ScreenPixel(onWrongLine.x, onWrongLine.y)); }, 650, 5))
      << "the released pattern is " << Describe(e2e::ScreenPixel(onWrongLine.x, onWrongLine.y)) << ", not red";
  ASSERT_TRUE(film.Shoot("red", 180, onWrongLine));
  ASSERT_TRUE(e2e::WaitFor(
      [&] {
        const COLORREF c = e2e::ScreenPixel(onWrongLine.x, onWrongLine.y);
        return !IsPatternRed(c) && !IsPatternBlue(c);
      },
      3000));
  e2e::Settle(300);
  ASSERT_TRUE(IsLocked(pid)) << "a wrong pattern opened the lock: " << LockSummary(pid);
  ASSERT_TRUE(film.Shoot("wiped", 100));

  // The right pattern, and the picture leaves as blinds.
  const auto right = LockPath(layout, kDefaultPattern);
  PressAndDrag(right, Pace::WatchDots, [&](std::size_t) { film.Shoot("drawing", 35); });
  Release(right);
  e2e::WaitFor([&] { return desktopShown(); }, 10000, 5);
  ASSERT_TRUE(film.Shoot("unlocking", 20));
  ASSERT_TRUE(WaitUnlocked(pid, 10000)) << LockSummary(pid);
  e2e::Settle(300);
  ASSERT_TRUE(desktopShown());
  ASSERT_TRUE(film.Shoot("unlocked", 300, onDesktop));
}

}  // namespace
