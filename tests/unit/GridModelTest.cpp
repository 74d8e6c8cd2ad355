// Grid geometry, hit test, sequence rule, comparison key and default patterns.
#include "lockscreen/rules/GridModel.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

namespace {

// Lays out a grid on a default 1366 × 768 screen; gridSize 0, 1 and 2 give 3 × 3, 4 × 4 and 5 × 5
// dots.
GridLayout Layout(int gridSize, int width = 1366, int height = 768) {
  GridLayout g;
  ComputeGridLayout(g, gridSize, width, height);
  return g;
}

// Builds a drawing the way PatternDraft holds it: dotCount + 1 elements, element 0 unused, the
// dots in order from element 1, and the rest zero.
std::vector<int32_t> Drawn(int dotCount, const std::vector<int32_t>& dots) {
  std::vector<int32_t> p(static_cast<std::size_t>(dotCount) + 1, 0);
  for (std::size_t i = 0; i < dots.size(); ++i) p[i + 1] = dots[i];
  return p;
}

// Builds a stored pattern the same way in a full PatternArray, leaving element 0 at zero.
PatternArray Stored(const std::vector<int32_t>& dots) {
  PatternArray p{};
  for (std::size_t i = 0; i < dots.size(); ++i) p[i + 1] = dots[i];
  return p;
}

// The 242-pixel panel is centred: (1366 - 242) / 2 = 562 and (768 - 242) / 2 = 263. Dot 5 sits at
// panel offset 104 on both axes, at 666, 367. Its ring reaches 9 pixels further on each side (657,
// size 52), and its centre lies half of 34 further in, at 683, 384.
TEST(GridLayout, ThreeByThreeOn1366x768) {
  const GridLayout g = Layout(0);
  EXPECT_EQ(g.GridDim, 3);
  EXPECT_EQ(g.PanelSize, 242);
  EXPECT_EQ(g.LockDots[0].Left, 562);
  EXPECT_EQ(g.LockDots[0].Top, 263);
  const DotLayout& d = g.LockDots[5];
  EXPECT_EQ(d.Left, 666);
  EXPECT_EQ(d.Top, 367);
  EXPECT_EQ(d.Size, 34);
  EXPECT_EQ(d.RingLeft, 657);
  EXPECT_EQ(d.RingTop, 358);
  EXPECT_EQ(d.RingSize, 52);
  EXPECT_EQ(d.CenterX, 683);
  EXPECT_EQ(d.CenterY, 384);
  EXPECT_EQ(d.PanelX, 104);
  EXPECT_EQ(d.PanelY, 104);
  // Whole pixels of dot 5: x 666..699, y 368..400.
  EXPECT_EQ(HitTestDot(g.LockDots.data(), 9, 666, 368), 5);
  EXPECT_EQ(HitTestDot(g.LockDots.data(), 9, 699, 400), 5);
  EXPECT_EQ(HitTestDot(g.LockDots.data(), 9, 700, 384), -1);
  EXPECT_EQ(HitTestDot(g.LockDots.data(), 9, 683, 367), -1);
  EXPECT_EQ(HitTestDot(g.LockDots.data(), 9, 683, 401), -1);
}

// Lock-window dots are 34 pixels wide on a 74-pixel pitch starting 30 pixels into the panel. The
// panel is 30 + 74 × (n - 1) + 34 + 30 wide, e.g. 242 for n = 3. Dialog dots are 36 pixels with a
// pitch and offset per size, and the last one ends within 320 pixels (214 + 36, 250 + 36 and 260 +
// 36).
TEST(GridLayout, PanelsAndDialogPitchPerGridSize) {
  const struct {
    int gridSize;
    int panelSize;
    std::vector<int> lockLefts;  // relative to the panel
    int pitch, offset;
    std::vector<int> dialogLefts;
  } cases[] = {
      {0, 242, {30, 104, 178}, 72, 70, {70, 142, 214}},
      {1, 316, {30, 104, 178, 252}, 72, 34, {34, 106, 178, 250}},
      {2, 390, {30, 104, 178, 252, 326}, 59, 24, {24, 83, 142, 201, 260}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gridSize);
    const GridLayout g = Layout(c.gridSize);
    const int n = c.gridSize + 3;
    EXPECT_EQ(g.GridDim, n);
    EXPECT_EQ(g.DotCount(), n * n);
    EXPECT_EQ(g.PanelSize, c.panelSize);
    for (int k = 1; k <= n * n; ++k) {
      SCOPED_TRACE(k);
      // Dots are numbered row by row from 1; for n = 4, dot 7 is row 1, column 2.
      const int r = (k - 1) / n, col = (k - 1) % n;
      const DotLayout& d = g.LockDots[k];
      // LockDots[0] holds the panel corner, so each dot's position minus the corner equals its
      // PanelX and PanelY.
      EXPECT_EQ(d.Left - g.LockDots[0].Left, c.lockLefts[col]);
      EXPECT_EQ(d.Top - g.LockDots[0].Top, c.lockLefts[r]);
      EXPECT_EQ(d.PanelX, c.lockLefts[col]);
      EXPECT_EQ(d.PanelY, c.lockLefts[r]);
      const DotLayout& e = g.DialogDots[k];
      EXPECT_EQ(e.Left, c.dialogLefts[col]);
      EXPECT_EQ(e.Top, c.dialogLefts[r]);
      EXPECT_EQ(e.Size, 36);
      EXPECT_EQ(e.CenterX, e.Left + 18);
      EXPECT_EQ(e.CenterY, e.Top + 18);
    }
    EXPECT_EQ(g.DialogDots[2].Left - g.DialogDots[1].Left, c.pitch);
    EXPECT_EQ(g.DialogDots[1].Left, c.offset);
    // The last dot stays inside the 320-pixel panel.
    EXPECT_LE(g.DialogDots[n * n].Left + 36, 320);
  }
}

// The panel corner is (screen - panel) / 2 with halves rounded to even. A screen smaller than the
// panel gives a negative corner: (300 - 390) / 2 = -45.
TEST(GridLayout, PanelCornerRoundsHalvesToEven) {
  const struct {
    int gridSize, width, height, left, top;
  } cases[] = {
      {0, 1365, 767, 562, 262},  // 561.5 -> 562, 262.5 -> 262
      {0, 1367, 769, 562, 264},  // 562.5 -> 562, 263.5 -> 264
      {1, 1367, 768, 526, 226},  // 525.5 -> 526
      {2, 1024, 769, 317, 190},  // 189.5 -> 190
      {2, 1024, 771, 317, 190},  // 190.5 -> 190
      {2, 300, 300, -45, -45},   // a screen smaller than the panel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const GridLayout g = Layout(c.gridSize, c.width, c.height);
    EXPECT_EQ(g.LockDots[0].Left, c.left);
    EXPECT_EQ(g.LockDots[0].Top, c.top);
  }
  GridLayout g;
  // The alarm picture's place is stored in LockDots at kAlarmPictureEntry, and its halves round to
  // even in the same way.
  ComputeAlarmPicturePlace(g, 1366, 768);  // 565.5 -> 566
  EXPECT_EQ(g.LockDots[kAlarmPictureEntry].Left, 566);
  EXPECT_EQ(g.LockDots[kAlarmPictureEntry].Top, 256);
  ComputeAlarmPicturePlace(g, 1367, 769);  // 566, 256.5 -> 256
  EXPECT_EQ(g.LockDots[kAlarmPictureEntry].Left, 566);
  EXPECT_EQ(g.LockDots[kAlarmPictureEntry].Top, 256);
}

// Laying out another grid size after placing the alarm picture leaves that entry where it was, so
// a new layout does not need the picture placed again.
TEST(GridLayout, RecomputingKeepsTheAlarmEntryAndRejectsUnknownSizes) {
  GridLayout g;
  ComputeAlarmPicturePlace(g, 1366, 768);
  ComputeGridLayout(g, 2, 1366, 768);
  ComputeGridLayout(g, 0, 1366, 768);
  EXPECT_EQ(g.LockDots[kAlarmPictureEntry].Left, 566);

  // A size the tables cannot hold lays out 3 x 3 instead of writing past them.
  const GridLayout bad = Layout(7);
  EXPECT_EQ(bad.GridDim, 3);
  EXPECT_EQ(bad.PanelSize, 242);
}

// HitTestDot returns the dot index, or -1 for no dot. The cases probe each edge with fractional
// pointer positions, which show x tested as Left ≤ x < Left + Size and y as Top < y < Top + Size.
TEST(HitTest, LeftEdgeBelongsTopEdgeDoesNot) {
  const GridLayout g = Layout(0);
  const DotLayout& d = g.LockDots[1];
  const float cx = static_cast<float>(d.CenterX), cy = static_cast<float>(d.CenterY);
  const float left = static_cast<float>(d.Left), top = static_cast<float>(d.Top);
  const struct {
    const char* name;
    float x, y;
    int32_t dot;
  } cases[] = {
      {"x = Left", left, cy, 1},
      {"x = Left - 0.01", left - 0.01f, cy, -1},
      {"x = Left + Size", left + 34, cy, -1},
      {"x = Left + Size - 0.5", left + 33.5f, cy, 1},
      {"y = Top", cx, top, -1},
      {"y = Top + 0.5", cx, top + 0.5f, 1},
      {"y = Top + 1", cx, top + 1, 1},
      {"y = Top + Size", cx, top + 34, -1},
      {"y = Top + Size - 0.5", cx, top + 33.5f, 1},
      {"gap between dots 1 and 2", left + 50, cy, -1},
      {"far away", 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HitTestDot(g.LockDots.data(), 9, c.x, c.y), c.dot);
  }
  // Every dot's centre finds that dot, on the lock window and the dialog panel.
  for (int size = 0; size <= 2; ++size) {
    const GridLayout l = Layout(size);
    for (int k = 1; k <= l.DotCount(); ++k) {
      EXPECT_EQ(HitTestDot(l.LockDots.data(), l.DotCount(), l.LockDots[k].CenterX, l.LockDots[k].CenterY), k);
      EXPECT_EQ(HitTestDot(l.DialogDots.data(), l.DotCount(), l.DialogDots[k].CenterX, l.DialogDots[k].CenterY), k);
    }
  }
}

// PatternDraft appends a dot only when it is a real dot, differs from the last one entered and is
// not yet taken. There is no rule about neighbours, and nothing more is taken once every dot is
// used.
TEST(PatternDraft, SequenceRule) {
  const struct {
    const char* name;
    std::vector<int32_t> entered;  // dots under the pointer, -1 = none
    std::vector<int32_t> pattern;
  } cases[] = {
      {"1 2 1 3", {1, 2, 1, 3}, {1, 2, 3}},
      {"repeats of one dot", {4, 4, 4, 5, 5}, {4, 5}},
      {"gaps between dots", {1, -1, -1, 5, -1, 9}, {1, 5, 9}},
      {"passing back over taken dots", {1, 2, 3, 2, 1, 4}, {1, 2, 3, 4}},
      {"no neighbourhood rule", {1, 9, 3, 7}, {1, 9, 3, 7}},
      {"all nine and more", {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PatternDraft draft(9);
    for (int32_t dot : c.entered) draft.Enter(dot);
    EXPECT_EQ(draft.Dots(), Drawn(9, c.pattern));
    EXPECT_EQ(draft.Count(), static_cast<int>(c.pattern.size()));
  }

  // Enter reports whether it appended a dot.
  PatternDraft draft(9);
  EXPECT_TRUE(draft.Enter(1));
  EXPECT_FALSE(draft.Enter(1));  // same as the last dot
  EXPECT_TRUE(draft.Enter(2));
  EXPECT_FALSE(draft.Enter(1));   // taken already
  EXPECT_EQ(draft.LastDot(), 1);  // but remembered as the last dot entered
  EXPECT_FALSE(draft.Enter(-1));
  // Reset sizes the draft for another grid, 16 dots plus element 0, and forgets the last dot.
  draft.Reset(16);
  EXPECT_EQ(draft.Dots(), Drawn(16, {}));
  EXPECT_EQ(draft.LastDot(), -1);
}

TEST(PatternDraft, StraightDragTakesTheDotsItCrosses) {
  // A drag along the top row of the 3 x 3 lock window, in 6-pixel steps.
  const GridLayout g = Layout(0);
  PatternDraft draft(9);
  const float y = static_cast<float>(g.LockDots[1].CenterY);
  // Steps of 6 pixels are narrower than the 34-pixel dots, so some event lands on every dot of the
  // row.
  for (float x = static_cast<float>(g.LockDots[1].CenterX); x <= g.LockDots[3].CenterX; x += 6) {
    draft.Enter(HitTestDot(g.LockDots.data(), 9, x, y));
  }
  EXPECT_EQ(draft.Dots(), Drawn(9, {1, 2, 3}));

  // A jump over dot 2 between two events does not take it.
  PatternDraft jump(9);
  jump.Enter(HitTestDot(g.LockDots.data(), 9, g.LockDots[1].CenterX, y));
  jump.Enter(HitTestDot(g.LockDots.data(), 9, g.LockDots[3].CenterX, y));
  EXPECT_EQ(jump.Dots(), Drawn(9, {1, 3}));
}

// PatternKey writes a blank and the number for each nonzero element from 1 to dotCount, so one
// number's digits cannot run into the next.
TEST(PatternKey, BlankBeforeEveryNumber) {
  EXPECT_EQ(PatternKey(Drawn(9, {1, 2, 3}), 9), L" 1 2 3");
  // Multi-digit dots stay apart: 1,12 and 11,2 are different patterns.
  EXPECT_EQ(PatternKey(Drawn(25, {1, 12}), 25), L" 1 12");
  EXPECT_EQ(PatternKey(Drawn(25, {11, 2}), 25), L" 11 2");
  // Zeros are skipped; elements above the grid's dot count take no part.
  PatternArray stored = Stored({4, 0, 7});
  stored[10] = 5;
  EXPECT_EQ(PatternKey(stored, 9), L" 4 7");
  EXPECT_EQ(PatternKey(stored, 16), L" 4 7 5");
  EXPECT_EQ(PatternKey(Stored({}), 25), L"");
}

// PatternAccepted behaves like a comparison of the two keys, so both order and length count. A
// stored pattern with no dots inside the grid accepts any drawing.
TEST(PatternAccepted, SameDotsSameOrderOrNothingStored) {
  const struct {
    const char* name;
    PatternArray stored;
    std::vector<int32_t> drawn;
    bool accepted;
  } cases[] = {
      {"equal", Stored({1, 2, 3}), {1, 2, 3}, true},
      {"one dot more", Stored({1, 2, 3}), {1, 2, 3, 6}, false},
      {"reversed", Stored({1, 2, 3}), {3, 2, 1}, false},
      {"one dot less", Stored({1, 2, 3}), {1, 2}, false},
      {"empty stored, one dot", Stored({}), {5}, true},
      {"empty stored, long", Stored({}), {1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
      {"stored only above the grid",
       [] {
         PatternArray p{};
         p[12] = 3;
         return p;
       }(),
       {1},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PatternAccepted(c.stored, Drawn(9, c.drawn), 9), c.accepted);
  }
  // The keys " 1 12" and " 11 2" differ, so multi-digit dots cannot be confused.
  EXPECT_FALSE(PatternAccepted(Stored({1, 12}), Drawn(25, {11, 2}), 25));
  EXPECT_TRUE(PatternAccepted(Stored({11, 2}), Drawn(25, {11, 2}), 25));
}

// SetDefaultPattern writes the size's default from element 1 and zeroes the elements after it.
// Each default must be distinct grid dots that PatternDraft takes in full and PatternAccepted then
// accepts.
TEST(DefaultPattern, EachSizeHasADrawableDefault) {
  const struct {
    uint8_t gridSize;
    std::vector<int32_t> pattern;
  } cases[] = {
      {0, {7, 4, 1, 5, 9, 6, 3}},
      {1, {13, 9, 5, 1, 6, 11, 16, 12, 8, 4}},
      {2, {21, 16, 11, 6, 1, 7, 13, 19, 25, 20, 15, 10, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.gridSize));
    ConfigRecord r;
    r.Pattern.fill(99);  // left over from another size
    r.GridSize = c.gridSize;
    SetDefaultPattern(r);
    PatternArray expected = Stored(c.pattern);
    expected[0] = 99;  // element 0 takes no part and is not touched
    EXPECT_EQ(r.Pattern, expected);

    // Drawable: distinct dots of the grid, and drawing them opens the lock.
    const int dots = (c.gridSize + 3) * (c.gridSize + 3);
    EXPECT_EQ(std::set<int32_t>(c.pattern.begin(), c.pattern.end()).size(), c.pattern.size());
    PatternDraft draft(dots);
    for (int32_t dot : c.pattern) {
      EXPECT_GE(dot, 1);
      EXPECT_LE(dot, dots);
      EXPECT_TRUE(draft.Enter(dot));
    }
    EXPECT_TRUE(PatternAccepted(r.Pattern, draft.Dots(), dots));
  }

  // Switching from 5 × 5 to 3 × 3 must clear the tail of the 13-dot default, which would otherwise
  // stay behind the 7 new dots.
  ConfigRecord r;
  r.GridSize = 2;
  SetDefaultPattern(r);
  r.GridSize = 0;  // 5 x 5 -> 3 x 3
  SetDefaultPattern(r);
  for (std::size_t i = 8; i < kPatternLength; ++i) EXPECT_EQ(r.Pattern[i], 0) << i;

  // An unknown size leaves no pattern at all.
  r.GridSize = 7;
  SetDefaultPattern(r);
  EXPECT_EQ(r.Pattern, PatternArray{});
}

}  // namespace

namespace {

// (-2147483648 - 390) / 2 = -1073742019 passes through a value below the 32-bit minimum, so the
// corner comes out right only if that sum is not done in 32 bits.
TEST(GridLayout, ExtremeScreenSizesStayCentredWithoutOverflow) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const struct {
    int32_t width, height;
    int32_t left, top;  // panel corner of the 5 x 5 grid (panel 390)
  } cases[] = {
      {kMax, kMax, 1073741628, 1073741628},  // (2147483647 - 390) / 2 = 1073741628.5, half to even
      {kMin, kMin, -1073742019, -1073742019},
      {kMin, kMax, -1073742019, 1073741628},
      {0, 0, -195, -195},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    GridLayout g;
    ComputeGridLayout(g, 2, c.width, c.height);
    ComputeAlarmPicturePlace(g, c.width, c.height);
    EXPECT_EQ(g.LockDots[0].Left, c.left);
    EXPECT_EQ(g.LockDots[0].Top, c.top);
    // The last dot lies 326 pixels right of and below the corner, as on any screen.
    EXPECT_EQ(g.LockDots[25].Left, c.left + 326);
    // 343 = 326 + 17: the last dot's offset plus half its 34-pixel size.
    EXPECT_EQ(g.LockDots[25].CenterY, c.top + 343);
    EXPECT_EQ(HitTestDot(g.LockDots.data(), 25, static_cast<float>(g.LockDots[13].CenterX),
                         static_cast<float>(g.LockDots[13].CenterY)),
              13);
  }
}

// HitTestDot must compare the integer edges with the float pointer without turning the edges into
// floats, and without the right edge Left + Size wrapping at the 32-bit limit.
TEST(HitTest, ComparesExactlyFarFromTheOrigin) {
  // 2^24 + 1 is no float: converted, the dot's left edge would move onto the pointer.
  DotLayout dots[2]{};
  dots[1].Left = 16777217;
  dots[1].Top = 0;
  dots[1].Size = 34;
  EXPECT_EQ(HitTestDot(dots, 1, 16777216.0f, 10.0f), -1);
  EXPECT_EQ(HitTestDot(dots, 1, 16777218.0f, 10.0f), 1);
  // A dot at the end of the 32-bit range: its right edge is past it.
  dots[1].Left = std::numeric_limits<int32_t>::max() - 10;
  EXPECT_EQ(HitTestDot(dots, 1, 2147483648.0f, 10.0f), 1);
}

}  // namespace

namespace {

// StoredPatternUsable accepts only patterns with element 0 at zero, at least one dot, and every
// nonzero element from 1 to dotCount a distinct dot in 1..dotCount. Zeros between dots are
// skipped, and elements past dotCount are not read.
TEST(StoredPatternUsable, OnlyAPatternSomeDrawingAndNoOtherMatches) {
  const struct {
    const char* name;
    std::vector<int32_t> dots;
    int dotCount;
    bool usable;
  } cases[] = {
      {"default 3 x 3", {7, 4, 1, 5, 9, 6, 3}, 9, true},
      {"every dot of 5 x 5",
       {25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
       25,
       true},
      {"one dot", {5}, 9, true},
      {"zeros between dots", {1, 0, 2}, 9, true},
      {"empty: any drawing would open", {}, 9, false},
      {"dot outside the grid", {1, 2, 10}, 9, false},
      {"dot 26 on 5 x 5", {26}, 25, false},
      {"negative dot", {1, -3}, 9, false},
      {"repeated dot", {1, 2, 1}, 9, false},
      {"beyond dotCount is not read", {1, 2, 3, 4, 5, 6, 7, 8, 9, 99}, 9, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StoredPatternUsable(Stored(c.dots), c.dotCount), c.usable);
  }
  // Element 0 marks a verifier: dots behind any other value are no pattern.
  PatternArray withZeroth = Stored({1, 2});
  withZeroth[0] = 77;
  EXPECT_FALSE(StoredPatternUsable(withZeroth, 9));
  // Dot counts of 0 and 37 are refused, even though the single stored dot would fit.
  EXPECT_FALSE(StoredPatternUsable(Stored({1}), 0));
  EXPECT_FALSE(StoredPatternUsable(Stored({1}), 37));
}

}  // namespace
