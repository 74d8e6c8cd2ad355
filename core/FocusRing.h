#pragma once
// The keyboard's focus ring over a dot of a pattern grid: a white circle
// with a dark rim on either side, seen on every background. The lock screen
// draws it on its panel, the dialogs on their pattern pictures.
#include <windows.h>
#include <gdiplus.h>

// A ring of `radius` around (centerX, centerY), its white line `width` wide
// and its dark rims width / 2 each, in the graphics' units.
void DrawFocusRing(Gdiplus::Graphics* graphics, float centerX, float centerY, float radius, float width);

// The dialogs' ring, in the 320-pixel design panel.
constexpr float kDialogFocusRingRadius = 25.0f;
constexpr float kDialogFocusRingWidth = 3.0f;
