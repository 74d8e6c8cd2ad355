#pragma once
// Drawing a pattern from the keyboard: on the lock screen and in the dialogs'
// pattern pictures the arrow keys move a focus ring over the dots, Space takes
// the dot under the ring, the digit keys take a dot of the 3 x 3 grid at once,
// Backspace takes the last dot back, Esc clears and Enter finishes.
//
// Keys are Windows virtual-key codes (plain numbers here).
#include <cstdint>

#include "lockscreen/rules/GridModel.h"

// The virtual-key codes the rule reads.
namespace PatternVk {
constexpr uint32_t Back = 0x08, Return = 0x0D, Escape = 0x1B, Space = 0x20;
constexpr uint32_t Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
constexpr uint32_t Digit1 = 0x31, Digit9 = 0x39;    // the top row's 1..9
constexpr uint32_t Numpad1 = 0x61, Numpad9 = 0x69;  // the numeric keypad's 1..9 (Num Lock on)
}  // namespace PatternVk

// True for the keys that draw a pattern (on any grid): the keyboard lock hands
// exactly these to the pattern window.
bool IsPatternKey(uint32_t vk);

// The dot a digit key takes on a grid of `gridDim` dots per side, or -1: only
// on the 3 x 3 grid; the top row's digits number the dots as the grid does
// (1 top left ... 9 bottom right), the keypad's follow its layout (7 8 9 on top).
int32_t DigitKeyDot(uint32_t vk, int gridDim);

enum class PatternKeyResult {
  Ignored,   // nothing changed
  Changed,   // the ring moved or showed, or the pattern changed: draw again
  Finished,  // Enter with at least one dot taken: check the pattern as a released drag
};

// The focus ring and what one key does to a pattern being drawn.
class PatternKeys {
 public:
  // The dot under the ring, 0 while the ring is hidden.
  int32_t Focus() const { return focus_; }
  // Hides the ring: the next key shows it on the middle dot again.
  void Hide() { focus_ = 0; }
  // Shows a hidden ring on the middle dot (a picture reached with Tab).
  // True when it was hidden.
  bool Show(int gridDim);

  // One key press on a grid of `gridDim` dots per side, applied to `draft`
  // (its dot count that grid's). The first key shows the ring on the middle
  // dot (an arrow goes no further). A held key's repeats (`repeat`) move the
  // ring but take, take back, clear or finish nothing.
  // Space takes the dot under the ring, a digit its dot (the ring goes
  // there), both under the sequence rule of a drag (PatternDraft::Enter);
  // Backspace takes the last dot back; Esc clears; Enter finishes a pattern
  // of at least one dot.
  PatternKeyResult Press(uint32_t vk, bool repeat, int gridDim, PatternDraft& draft);

 private:
  int32_t focus_ = 0;
};
