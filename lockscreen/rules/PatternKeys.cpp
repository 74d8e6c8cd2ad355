/*
 * Handles pattern entry from the keyboard. PatternKeys keeps a focused dot that the arrows move
 * and Space enters, digit keys enter dots directly on the 3 x 3 grid, Backspace takes the last dot
 * back and Escape clears, and Enter finishes a non-empty pattern. Press edits the caller's
 * PatternDraft; Show first places the focus on the middle dot when it is not on the grid.
 */
#include "lockscreen/rules/PatternKeys.h"

namespace {

// Every code from Left through Down counts as an arrow.
bool IsArrow(uint32_t vk) { return vk >= PatternVk::Left && vk <= PatternVk::Down; }
bool IsDigit(uint32_t vk) {
  return (vk >= PatternVk::Digit1 && vk <= PatternVk::Digit9) || (vk >= PatternVk::Numpad1 && vk <= PatternVk::Numpad9);
}

}  // namespace

bool IsPatternKey(uint32_t vk) {
  return IsArrow(vk) || IsDigit(vk) || vk == PatternVk::Space || vk == PatternVk::Back ||
         vk == PatternVk::Return || vk == PatternVk::Escape;
}

int32_t DigitKeyDot(uint32_t vk, int gridDim) {
  // Digits name dots only on the 3 x 3 grid; any other size gives -1.
  if (gridDim != 3) return -1;
  if (vk >= PatternVk::Digit1 && vk <= PatternVk::Digit9) return static_cast<int32_t>(vk - PatternVk::Digit1) + 1;
  if (vk >= PatternVk::Numpad1 && vk <= PatternVk::Numpad9) {
    // The keypad's bottom row (1 2 3) is the grid's bottom row (7 8 9).
    const int32_t n = static_cast<int32_t>(vk - PatternVk::Numpad1);  // 0..8
    // Keypad 1 (n = 0) gives 2 * 3 + 0 + 1 = 7, and keypad 9 (n = 8) gives 0 + 2 + 1 = 3.
    return (2 - n / 3) * 3 + n % 3 + 1;
  }
  return -1;
}

bool PatternKeys::Show(int gridDim) {
  // A focus already on the grid is kept; one outside it, such as one left from a larger grid, is
  // replaced.
  if (gridDim < 1 || (focus_ >= 1 && focus_ <= gridDim * gridDim)) return false;
  // The middle dot (on an even grid the one above and left of the middle).
  const int32_t middle = (gridDim - 1) / 2;
  // n = 3 gives dot 5; n = 4 gives middle 1, which is dot 6.
  focus_ = middle * gridDim + middle + 1;
  return true;
}

PatternKeyResult PatternKeys::Press(uint32_t vk, bool repeat, int gridDim, PatternDraft& draft) {
  if (!IsPatternKey(vk) || gridDim < 1) return PatternKeyResult::Ignored;
  const bool shown = Show(gridDim);
  if (IsArrow(vk)) {
    // The first arrow only shows the focus and does not move it.
    if (shown) return PatternKeyResult::Changed;
    int32_t row = (focus_ - 1) / gridDim, column = (focus_ - 1) % gridDim;
    if (vk == PatternVk::Left && column > 0) --column;
    if (vk == PatternVk::Right && column < gridDim - 1) ++column;
    if (vk == PatternVk::Up && row > 0) --row;
    if (vk == PatternVk::Down && row < gridDim - 1) ++row;
    const int32_t moved = row * gridDim + column + 1;
    // An arrow pushing against the grid's edge changes nothing.
    if (moved == focus_) return PatternKeyResult::Ignored;
    focus_ = moved;
    return PatternKeyResult::Changed;
  }
  const auto changedIf = [shown](bool changed) {
    // A key that first showed the focus still counts as a change, so the caller redraws.
    return changed || shown ? PatternKeyResult::Changed : PatternKeyResult::Ignored;
  };
  // Held-down keys enter, remove and finish nothing.
  if (repeat) return changedIf(false);
  if (vk == PatternVk::Space) return changedIf(draft.Enter(focus_));
  if (IsDigit(vk)) {
    const int32_t dot = DigitKeyDot(vk, gridDim);
    if (dot < 1 || dot > draft.DotCount()) return changedIf(false);
    const bool moved = dot != focus_;
    focus_ = dot;
    // A digit moves the focus there and enters the dot; moving onto an already drawn dot still
    // asks for a redraw.
    return changedIf(draft.Enter(dot) || moved);
  }
  if (vk == PatternVk::Back) return changedIf(draft.TakeBack());
  if (vk == PatternVk::Escape) {
    const bool any = draft.Count() > 0;
    // Keeps the draft's size; Reset also clears the last dot.
    draft.Reset(draft.DotCount());
    return changedIf(any);
  }
  // Enter.
  if (draft.Count() < 1) return changedIf(false);
  return PatternKeyResult::Finished;
}
