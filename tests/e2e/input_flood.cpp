// A flood of input on the locked screen: 10,000 random keys and random drags
// over the grid. The program keeps running with flat memory, the screen stays
// locked, and exactly the drags that began on a dot count as wrong patterns.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "lockscreen/rules/GridModel.h"
#include "tests/e2e/driver/LockSession.h"

namespace {

const std::vector<int32_t> kRight = {7, 4, 1, 5, 9, 6, 3};

struct RandomDrag {
  std::vector<POINT> points;
  bool startsOnDot = false;
};

// The dots a drag along these points enters, as the pattern window collects them.
std::vector<int32_t> PatternAlong(const GridLayout& layout, const std::vector<POINT>& points) {
  PatternDraft draft(layout.DotCount());
  if (HitTestDot(layout.LockDots.data(), layout.DotCount(), static_cast<float>(points[0].x),
                 static_cast<float>(points[0].y)) == -1) {
    return {};
  }
  for (std::size_t i = 1; i <= points.size(); ++i) {
    const POINT a = points[i - 1], b = points[i < points.size() ? i : i - 1];
    for (int s = 0; s <= 40; ++s) {
      const float x = a.x + (b.x - a.x) * s / 40.0f, y = a.y + (b.y - a.y) * s / 40.0f;
      draft.Enter(HitTestDot(layout.LockDots.data(), layout.DotCount(), x, y));
    }
  }
  return std::vector<int32_t>(draft.Dots().begin(), draft.Dots().end());
}

std::vector<RandomDrag> MakeDrags(const GridLayout& layout, std::mt19937& rng, int onDot, int offDot) {
  const DotLayout& panel = layout.LockDots[0];
  std::uniform_int_distribution<int> dot(1, layout.DotCount());
  std::uniform_int_distribution<int> x(panel.Left - 150, panel.Left + layout.PanelSize + 150);
  std::uniform_int_distribution<int> y(panel.Top - 150, panel.Top + layout.PanelSize + 150);
  std::uniform_int_distribution<int> legs(1, 4);
  PatternArray right{};
  for (std::size_t i = 0; i < kRight.size(); ++i) right[i + 1] = kRight[i];
  std::vector<RandomDrag> drags;
  while (onDot > 0 || offDot > 0) {
    RandomDrag d;
    d.startsOnDot = onDot > 0 && (offDot == 0 || rng() % 3 != 0);
    if (d.startsOnDot) {
      const DotLayout& first = layout.LockDots[static_cast<std::size_t>(dot(rng))];
      d.points.push_back(POINT{first.CenterX, first.CenterY});
    } else {
      d.points.push_back(POINT{x(rng), y(rng)});
    }
    for (int i = legs(rng); i > 0; --i) d.points.push_back(POINT{x(rng), y(rng)});
    const auto drawn = PatternAlong(layout, d.points);
    if (drawn.empty() == d.startsOnDot) continue;  // a random start that landed on a dot
    if (d.startsOnDot && PatternAccepted(right, drawn, layout.DotCount())) continue;  // would unlock
    (d.startsOnDot ? onDot : offDot)--;
    drags.push_back(d);
  }
  return drags;
}

void RandomKeys(std::mt19937& rng, int count) {
  std::uniform_int_distribution<int> vk(0x08, 0xFE);
  std::uniform_int_distribution<int> modifier(0, 9);
  const WORD modifiers[] = {VK_MENU, VK_CONTROL, VK_SHIFT, VK_LWIN};
  for (int i = 0; i < count; ++i) {
    WORD key = static_cast<WORD>(vk(rng));
    if (key == VK_PACKET) key = 'K';
    // Enter would check a pattern typed by the random digits, arrows and
    // Space: left out, so that only the drags are judged (typed patterns are
    // counted in e2e_keyboard_pattern).
    if (key == VK_RETURN) key = 'K';
    const int m = modifier(rng);
    if (m < 4) e2e::KeyDown(modifiers[m]);
    e2e::KeyDown(key);
    e2e::KeyUp(key);
    if (m < 4) e2e::KeyUp(modifiers[m]);
    if (i % 100 == 99) e2e::Settle(5);
  }
  for (WORD m : modifiers) e2e::KeyUp(m);
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

}  // namespace

TEST(InputFlood, RandomKeysAndDragsLeaveTheLockAndCountEveryWrongPattern) {
  std::mt19937 rng(20240611);
  const int kWrongDrags = 24, kMissedDrags = 12, kKeys = 10000;

  e2e::LockSettings settings;
  settings.pattern = kRight;
  // The count is seen from outside: AlertMode 7 is out of range, and the
  // alert on the threshold rewrites it to 1 in the file.
  settings.alertThreshold = kWrongDrags;
  settings.alertMode = 7;
  auto padlume = e2e::Padlume::Start(settings);
  ASSERT_TRUE(padlume.WaitLocked());
  const auto drags = MakeDrags(padlume.Layout(), rng, kWrongDrags, kMissedDrags);

  // Warm up what the first drawing allocates once, then measure.
  RandomKeys(rng, 200);
  padlume.WaitIdle();
  const e2e::MemoryUse before = e2e::ProcessMemory(padlume.Pid());

  int judged = 0, keysSent = 200;
  for (std::size_t i = 0; i < drags.size(); ++i) {
    const int keys = (kKeys - 200) / static_cast<int>(drags.size());
    RandomKeys(rng, keys);
    keysSent += keys;
    padlume.WaitIdle();
    if (drags[i].startsOnDot && judged == kWrongDrags - 1) {
      EXPECT_EQ(e2e::ConfigAlertMode(), 7) << "alert before the last wrong pattern";
    }
    e2e::Drag(drags[i].points, 10, 3);
    padlume.WaitIdle();
    if (drags[i].startsOnDot) ++judged;
    std::wstring why;
    ASSERT_TRUE(padlume.WaitLockHolds(3000, &why)) << "after drag " << i << ": " << Narrow(why);
  }
  RandomKeys(rng, kKeys - keysSent);
  padlume.WaitIdle();

  EXPECT_EQ(judged, kWrongDrags);
  EXPECT_TRUE(e2e::WaitFor([] { return e2e::ConfigAlertMode() == 1; }, 5000))
      << "the wrong patterns did not reach the threshold";
  const e2e::MemoryUse after = e2e::ProcessMemory(padlume.Pid());
  std::printf("committed bytes %zu -> %zu, working set %zu -> %zu, GDI objects %lu -> %lu, USER objects %lu -> %lu\n",
              before.privateBytes, after.privateBytes, before.workingSet, after.workingSet,
              static_cast<unsigned long>(before.gdiObjects), static_cast<unsigned long>(after.gdiObjects),
              static_cast<unsigned long>(before.userObjects), static_cast<unsigned long>(after.userObjects));
  EXPECT_LT(after.privateBytes, before.privateBytes + 8u * 1024 * 1024);
  EXPECT_LT(after.workingSet, before.workingSet + 8u * 1024 * 1024);
  EXPECT_LE(after.gdiObjects, before.gdiObjects + 4);
  EXPECT_LE(after.userObjects, before.userObjects + 4);
  EXPECT_TRUE(padlume.process().Running());
  std::wstring why;
  EXPECT_TRUE(padlume.WaitLockHolds(3000, &why)) << Narrow(why);
  EXPECT_TRUE(e2e::SaveScreenAsSeen(L"input_flood_end.png"));
}
