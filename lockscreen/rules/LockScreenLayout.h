#pragma once
// Where the lock window's lines of text lie and how large they are drawn, at
// a DPI: the clock and the date above the panel, the warning text below it,
// and the title and the countdown of the intrusion screen around its picture.
// The 96-DPI design is scaled by dpi / 96; the lines keep their places
// relative to the screen's middle and the panel's edges.
#include <cstdint>

struct TextLinePlace {
  double Top = 0;      // top of the line's box, in pixels from the screen's top
  int32_t FontPx = 0;  // character height of its font, in pixels
};

struct LockScreenText {
  TextLinePlace Time, Date, Alert;           // the resting picture
  TextLinePlace AlarmTitle, AlarmCountdown;  // the intrusion screen
  int32_t BoxHeight = 0;                     // height of a line's box
  int32_t Outline = 0;                       // how far the dark copies of the outline lie from the text
};

// `panelSize` is the side of the lock window's panel at the same DPI (GridLayout::PanelSize).
LockScreenText ComputeLockScreenText(int32_t screenHeight, int32_t panelSize, uint32_t dpi);
