/*
 * Places each text line at a fixed 96-DPI distance from the screen's middle or from the panel's
 * top or bottom edge, with every length scaled to the DPI.
 */
#include "lockscreen/rules/LockScreenLayout.h"

#include "core/rules/DpiScale.h"

LockScreenText ComputeLockScreenText(int32_t screenHeight, int32_t panelSize, uint32_t dpi) {
  const auto s = [dpi](int32_t length96) { return ScaleForDpi(length96, dpi); };
  const double middle = screenHeight / 2.0, halfPanel = panelSize / 2.0;
  LockScreenText text;
  // At 96 DPI on a screen 1080 high with a 242-pixel panel: 540 - 121 - 67 = 352.
  text.Time = {middle - halfPanel - s(67), s(21)};
  text.Date = {middle - halfPanel - s(37), s(16)};
  text.Alert = {middle + halfPanel + s(20), s(18)};
  text.AlarmTitle = {middle - s(180), s(21)};
  text.AlarmCountdown = {middle + s(150), s(18)};
  text.BoxHeight = s(128);
  text.Outline = s(1);
  return text;
}
