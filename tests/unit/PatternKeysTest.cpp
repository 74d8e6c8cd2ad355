// Drawing a pattern from the keyboard: the focus ring, the keys and the
// patterns their sequences make on each grid.
#include "lockscreen/rules/PatternKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace Vk = PatternVk;
// One-letter key names keep each case's key list short enough to read as the keystrokes a user
// would type.
constexpr uint32_t L = Vk::Left, R = Vk::Right, U = Vk::Up, D = Vk::Down, S = Vk::Space, B = Vk::Back,
                   E = Vk::Return, X = Vk::Escape;
// Top and Pad count on the digit key codes running in order from Digit1 and Numpad1, so Top(9) is
// Digit1 + 8.
constexpr uint32_t Top(int digit) { return Vk::Digit1 + static_cast<uint32_t>(digit) - 1; }
constexpr uint32_t Pad(int digit) { return Vk::Numpad1 + static_cast<uint32_t>(digit) - 1; }

// Each case compares the whole outcome at once, so a key that changes the ring, the dots or the
// finish count wrongly fails the case.
struct Outcome {
  std::vector<int32_t> dots;  // the pattern drawn, in order
  int32_t focus;              // the dot under the ring
  int finishes;               // how often the keys finished the pattern
};

// A new rule and a new draft of gridDim squared dots for every call, so each sequence starts with
// no ring and no dots. Every key is a fresh press (the repeat flag is false), and only Finished
// results are counted.
Outcome Type(int gridDim, const std::vector<uint32_t>& keys) {
  PatternKeys rule;
  PatternDraft draft(gridDim * gridDim);
  Outcome out{{}, 0, 0};
  for (uint32_t vk : keys) {
    if (rule.Press(vk, false, gridDim, draft) == PatternKeyResult::Finished) ++out.finishes;
  }
  // The drawn dots are read back over DotCount entries, the draft's full size.
  out.dots = PatternDots(draft.Dots(), draft.DotCount());
  out.focus = rule.Focus();
  return out;
}

// Dots are numbered row by row from 1 at the top left, and a focus of 0 means no ring is shown.
// The first key only shows the ring: in "arrows, then Space" the first U shows it on 5, the second
// U moves it to 2, L moves it to 1, and Space takes 1. The ring starts at row and column (dim - 1)
// / 2, which gives 5 on 3 x 3, 6 on 4 x 4 and 13 on 5 x 5.
TEST(PatternKeys, KeySequencesMakeTheirPatternsOnEachGrid) {
  const struct {
    const char* label;
    int gridDim;
    std::vector<uint32_t> keys;
    std::vector<int32_t> dots;
    int32_t focus;
    int finishes;
  } cases[] = {
      {"the first arrow shows the ring on the middle dot", 3, {R}, {}, 5, 0},
      {"the first Space takes the middle dot", 3, {S}, {5}, 5, 0},
      {"arrows, then Space", 3, {U, U, L, S, R, S, R, S}, {1, 2, 3}, 3, 0},
      {"the default pattern on 3 x 3", 3, {L, L, D, S, U, S, U, S, R, D, S, R, D, S, U, S, U, S}, {7, 4, 1, 5, 9, 6, 3}, 3,
       0},
      {"arrows stop at the edges", 3, {U, U, U, L, L, L, S, D, D, D, D, R, R, R, R, S}, {1, 9}, 9, 0},
      {"a dot taken twice counts once", 3, {S, R, S, L, S, S}, {5, 6}, 5, 0},
      {"the same dot at once again counts once", 3, {S, S, S}, {5}, 5, 0},
      {"Backspace takes the last dot back", 3, {S, R, S, B}, {5}, 6, 0},
      {"a dot taken back can be taken again", 3, {S, R, S, B, S}, {5, 6}, 6, 0},
      {"Backspace on an empty pattern", 3, {B, B, S}, {5}, 5, 0},
      {"Backspace empties the pattern", 3, {S, B, B}, {}, 5, 0},
      {"Esc clears, the ring stays", 3, {S, R, S, X}, {}, 6, 0},
      {"Enter with nothing taken", 3, {E, R, E}, {}, 6, 0},
      {"Enter finishes a pattern of one dot", 3, {S, E}, {5}, 5, 1},
      {"top-row digits number the dots like the grid", 3, {Top(1), Top(2), Top(3), Top(6), Top(9)}, {1, 2, 3, 6, 9}, 9,
       0},
      {"keypad digits follow the keypad (7 8 9 on top)", 3, {Pad(7), Pad(8), Pad(9), Pad(6), Pad(3)}, {1, 2, 3, 6, 9}, 9,
       0},
      {"keypad 1 is the bottom left dot", 3, {Pad(1), Pad(5), Pad(3)}, {7, 5, 9}, 9, 0},
      {"a digit moves the ring, arrows go on from there", 3, {Top(1), R, S}, {1, 2}, 2, 0},
      {"a digit taken twice counts once", 3, {Top(4), Top(5), Top(4)}, {4, 5}, 4, 0},
      {"digits and Space mix", 3, {Top(7), U, S, Top(1), E}, {7, 4, 1}, 1, 1},
      {"4 x 4: the ring starts above and left of the middle", 4, {S}, {6}, 6, 0},
      {"4 x 4: arrows reach the far corner", 4, {D, D, D, R, R, R, S, L, L, L, S}, {16, 13}, 13, 0},
      {"4 x 4: digits take nothing", 4, {Top(1), Pad(9), S}, {6}, 6, 0},
      {"5 x 5: the middle dot and the corners", 5, {S, U, U, L, L, S, D, D, D, D, R, R, R, R, S, E}, {13, 1, 25}, 25, 1},
      {"5 x 5: arrows stop at the edges", 5, {R, R, R, R, R, S}, {15}, 15, 0},
      {"other keys do nothing", 3, {'A', 0x70, 0x24, 0x60, 0x30}, {}, 0, 0},
  };
  // All cases share one loop, so the trace names the failing case by its label.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome out = Type(c.gridDim, c.keys);
    EXPECT_EQ(out.dots, c.dots);
    EXPECT_EQ(out.focus, c.focus);
    EXPECT_EQ(out.finishes, c.finishes);
  }
}

// The presses run in order on one rule and one draft, and each expectation depends on the state
// left by the press before it. The first key, even Enter, only shows the ring and reports Changed.
// Enter, Backspace and Esc with nothing taken report Ignored.
TEST(PatternKeys, WhatEachPressReports) {
  PatternKeys rule;
  PatternDraft draft(9);
  EXPECT_EQ(rule.Press('A', false, 3, draft), PatternKeyResult::Ignored);
  EXPECT_EQ(rule.Focus(), 0) << "a key that draws nothing shows no ring";
  EXPECT_EQ(rule.Press(E, false, 3, draft), PatternKeyResult::Changed) << "the first key shows the ring";
  EXPECT_EQ(rule.Press(E, false, 3, draft), PatternKeyResult::Ignored) << "Enter with nothing taken";
  EXPECT_EQ(rule.Press(B, false, 3, draft), PatternKeyResult::Ignored);
  EXPECT_EQ(rule.Press(X, false, 3, draft), PatternKeyResult::Ignored);
  EXPECT_EQ(rule.Press(U, false, 3, draft), PatternKeyResult::Changed);
  EXPECT_EQ(rule.Press(U, false, 3, draft), PatternKeyResult::Ignored) << "at the edge the ring stays";
  EXPECT_EQ(rule.Press(S, false, 3, draft), PatternKeyResult::Changed);
  EXPECT_EQ(rule.Press(S, false, 3, draft), PatternKeyResult::Ignored) << "the same dot again";
  EXPECT_EQ(rule.Press(E, false, 3, draft), PatternKeyResult::Finished);
  // Hide puts the focus back to 0, which is the no-ring state.
  rule.Hide();
  EXPECT_EQ(rule.Focus(), 0);
  EXPECT_TRUE(rule.Show(5));
  EXPECT_EQ(rule.Focus(), 13) << "shown on the middle dot";
  EXPECT_FALSE(rule.Show(5)) << "already shown";
  // The ring sits on 13, which lies past a 3 x 3 grid's 9 dots, so Show(3) places it again, on 5.
  EXPECT_TRUE(rule.Show(3)) << "a ring past a smaller grid starts again";
  EXPECT_EQ(rule.Focus(), 5);
  rule.Hide();
  // After Hide the first arrow only shows the ring and does not move it left, which is why the
  // focus is 5 and not 4.
  EXPECT_EQ(rule.Press(L, false, 3, draft), PatternKeyResult::Changed);
  EXPECT_EQ(rule.Focus(), 5) << "after Hide the ring comes back on the middle dot";
}

// A held key repeats its press: it moves the ring, but takes one dot at most
// and finishes no second attempt.
TEST(PatternKeys, AHeldKeyTakesOneDotAndFinishesOnce) {
  PatternKeys rule;
  PatternDraft draft(9);
  int finishes = 0;
  // The first press of each hold is a fresh press and the rest are repeats (i > 0).
  const auto hold = [&](uint32_t vk, int times) {
    for (int i = 0; i < times; ++i) {
      if (rule.Press(vk, i > 0, 3, draft) == PatternKeyResult::Finished) ++finishes;
    }
  };
  // Twenty repeats of digit 1 take dot 1 once. Five repeats of R move the ring 1 to 2 to 3 and
  // then leave it at the edge.
  hold(Top(1), 20);
  hold(R, 5);  // the ring runs to the edge
  EXPECT_EQ(rule.Focus(), 3);
  // Holding Space takes 3 once, and holding Backspace takes back only that 3. Space takes 3 again,
  // and forty Enters finish once, which leaves {1, 3}.
  hold(S, 30);
  hold(B, 10);  // one dot taken back
  hold(S, 10);
  hold(E, 40);
  // The draft is read over all 9 entries, so anything past the two dots must still be empty.
  EXPECT_EQ(PatternDots(draft.Dots(), 9), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(finishes, 1);
  hold(X, 10);
  EXPECT_TRUE(PatternDots(draft.Dots(), 9).empty());
}

// Top-row digits number the dots as the grid does, while the keypad puts 7 8 9 on the top row. For
// example, Pad(1) is in keypad row 0 and gives (2 - 0) * 3 + 0 + 1 = 7, and Pad(9) is in row 2 and
// gives 0 * 3 + 2 + 1 = 3. On grids other than 3 x 3 every digit gives -1, but the keys still
// count as pattern keys.
TEST(PatternKeys, DigitDotsAndPatternKeys) {
  for (int digit = 1; digit <= 9; ++digit) {
    SCOPED_TRACE(digit);
    EXPECT_EQ(DigitKeyDot(Top(digit), 3), digit);
    const int keypadRow = (digit - 1) / 3;  // 0: keys 1 2 3 at the bottom
    EXPECT_EQ(DigitKeyDot(Pad(digit), 3), (2 - keypadRow) * 3 + (digit - 1) % 3 + 1);
    EXPECT_EQ(DigitKeyDot(Top(digit), 4), -1);
    EXPECT_EQ(DigitKeyDot(Pad(digit), 5), -1);
    EXPECT_TRUE(IsPatternKey(Top(digit)));
    EXPECT_TRUE(IsPatternKey(Pad(digit)));
  }
  for (uint32_t vk : {L, R, U, D, S, B, E, X}) EXPECT_TRUE(IsPatternKey(vk)) << vk;
  // 0 on both rows, letters, Tab, F1, Home, keypad 0 and the Windows key.
  for (uint32_t vk : {0x30u, 0x60u, 0x41u, 0x09u, 0x70u, 0x24u, 0x5Bu, 0x00u}) EXPECT_FALSE(IsPatternKey(vk)) << vk;
}

// TakeBack reports false on an empty draft and frees the dot it removes. LastDot is -1 once
// nothing is left. A full draft of 4 loses its last dot like any other.
TEST(PatternDraft, TakeBack) {
  PatternDraft draft(9);
  EXPECT_FALSE(draft.TakeBack());
  for (int32_t dot : {3, 5, 7}) draft.Enter(dot);
  EXPECT_TRUE(draft.TakeBack());
  EXPECT_EQ(draft.LastDot(), 5);
  EXPECT_FALSE(draft.Contains(7));
  EXPECT_TRUE(draft.Enter(7)) << "a dot taken back is free again";
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(draft.TakeBack());
  EXPECT_EQ(draft.LastDot(), -1);
  EXPECT_EQ(draft.Count(), 0);
  PatternDraft full(4);
  for (int32_t dot : {1, 2, 3, 4}) full.Enter(dot);
  EXPECT_TRUE(full.TakeBack()) << "a full pattern loses its last dot";
  EXPECT_EQ(full.LastDot(), 3);
  EXPECT_EQ(PatternDots(full.Dots(), 4), (std::vector<int32_t>{1, 2, 3}));
}

}  // namespace
