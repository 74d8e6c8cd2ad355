/*
 * Draws the focus ring as two antialiased circles on the same path, then restores the caller's
 * smoothing mode.
 */
#include "core/FocusRing.h"

void DrawFocusRing(Gdiplus::Graphics* graphics, float centerX, float centerY, float radius, float width) {
  if (!graphics || radius <= 0.0f || width <= 0.0f) return;
  const Gdiplus::SmoothingMode smoothing = graphics->GetSmoothingMode();
  graphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  const Gdiplus::RectF circle(centerX - radius, centerY - radius, 2.0f * radius, 2.0f * radius);
  // Drawn first and twice as wide, the dark pen shows width / 2 on each side of the white line.
  Gdiplus::Pen rim(Gdiplus::Color(0xE0000000), 2.0f * width);
  Gdiplus::Pen line(Gdiplus::Color(0xFFFFFFFF), width);
  graphics->DrawEllipse(&rim, circle);
  graphics->DrawEllipse(&line, circle);
  graphics->SetSmoothingMode(smoothing);
}
