#pragma once
// Pictures of the dialogs' picture boxes are drawn in design pixels (the
// 320-pixel pattern panel) and shown at the dialog's DPI: the drawing
// surface carries a scale transform of dpi / 96, and the small pictures on
// it are drawn with DrawSlotAtDpi.
#include <windows.h>
#include <gdiplus.h>

#include <cstdint>

// Draws image slot `slot` (plane 0) into the design rectangle of a surface
// scaled by dpi / 96: at the scaled rectangle in whole pixels, its edges
// scaled as a dialog's controls are, with the picture's rim kept whole (a
// ring that touches the picture's edge stays round). At 96 DPI exactly
// DrawImageSlot.
void DrawSlotAtDpi(Gdiplus::Graphics* graphics, int slot, int x, int y, int width, int height, uint32_t dpi);
