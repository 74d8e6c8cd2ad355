/*
 * Checks when the screen arrangement needs the lock window refitted. Any difference in sizes,
 * origins or monitor count between the fitted and current layouts does, except a reading with no
 * size or no monitors, which is ignored. DpiChanged separately answers whether the pictures must
 * be rebuilt, with 0 standing for a DPI that was not read.
 */
#include "session/rules/DisplayLayout.h"

#include <gtest/gtest.h>

TEST(NeedsRefit, EveryChangeOfTheScreensButAReadingOfNone) {
  const DisplayLayout fitted{1366, 768, 0, 0, 1366, 768, 1};
  const struct {
    const char* change;
    DisplayLayout now;
    bool refit;
  } cases[] = {
      {"nothing", {1366, 768, 0, 0, 1366, 768, 1}, false},
      {"larger", {1920, 1080, 0, 0, 1920, 1080, 1}, true},
      {"smaller", {800, 600, 0, 0, 800, 600, 1}, true},
      {"rotated", {768, 1366, 0, 0, 768, 1366, 1}, true},
      {"monitor added right", {1366, 768, 0, 0, 2166, 768, 2}, true},
      {"monitor added left, same size", {1366, 768, -1366, 0, 2732, 768, 2}, true},
      {"primary moved, same total", {1366, 768, -800, 0, 2166, 768, 2}, true},
      {"monitor count only", {1366, 768, 0, 0, 1366, 768, 2}, true},
      {"no screen read", {0, 0, 0, 0, 0, 0, 0}, false},
      {"no monitor read", {1366, 768, 0, 0, 1366, 768, 0}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(NeedsRefit(fitted, c.now), c.refit) << c.change;
  // A default-constructed layout counts as never fitted, so the first real reading refits.
  EXPECT_TRUE(NeedsRefit({}, fitted)) << "never fitted";
}

// A new DPI on the same screens makes the pictures again; a DPI that could
// not be read leaves them, and a DPI forgotten (a WM_DPICHANGED) is read anew.
TEST(NeedsRefit, ADpiChangeRefitsAndRemakesThePictures) {
  // A DPI of 0 in the current reading leaves the pictures as they are. A fitted DPI of 0 with a
  // real one now refits and rebuilds them even though the sizes match.
  const DisplayLayout fitted{1366, 768, 0, 0, 1366, 768, 1, 96};
  const struct {
    const char* change;
    DisplayLayout fitted, now;
    bool refit, dpiChanged;
  } cases[] = {
      {"same DPI", fitted, {1366, 768, 0, 0, 1366, 768, 1, 96}, false, false},
      {"larger DPI", fitted, {1366, 768, 0, 0, 1366, 768, 1, 144}, true, true},
      {"smaller DPI and size", fitted, {1024, 768, 0, 0, 1024, 768, 1, 120}, true, true},
      {"size only", fitted, {1024, 768, 0, 0, 1024, 768, 1, 96}, true, false},
      {"DPI not read", fitted, {1366, 768, 0, 0, 1366, 768, 1, 0}, false, false},
      {"size changed, DPI not read", fitted, {800, 600, 0, 0, 800, 600, 1, 0}, true, false},
      {"DPI forgotten", {1366, 768, 0, 0, 1366, 768, 1, 0}, {1366, 768, 0, 0, 1366, 768, 1, 96}, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NeedsRefit(c.fitted, c.now), c.refit) << c.change;
    EXPECT_EQ(DpiChanged(c.fitted, c.now), c.dpiChanged) << c.change;
  }
}
