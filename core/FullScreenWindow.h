#pragma once
// The base of the lock's windows (the cover, the pattern window and the
// covers of the other monitors): a topmost pop-up over a whole screen with no
// taskbar button, which only the program itself can close.
#include <windows.h>

#include "core/Win32Util.h"

class FullScreenWindow : public BaseWindow {
 public:
  virtual void Show();  // show modeless
  // Topmost at the top-left corner of its area. `activate` false: shown
  // without taking the activation (the covers of the other monitors).
  virtual void MakeTopmost(bool activate = true);
  virtual void Hide();
  // Moves and sizes the window over `area` (screen coordinates), keeping its place in the z-order.
  void Refit(const RECT& area);

 protected:
  FullScreenWindow() = default;
  // Creates the hidden window over `area` (screen coordinates). `layered`:
  // the window is painted by layered updates only.
  bool CreateFullScreen(const wchar_t* className, const RECT& area, bool layered);
  // Refuses to close (WM_CLOSE, SC_CLOSE, Alt+F4) and to be minimised or
  // maximised; while locked, refuses to be hidden by anyone but Hide(), and
  // to be moved or sized by anyone but Refit() and MakeTopmost(). The rest
  // goes to BaseWindow.
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  RECT area_{0, 0, 0, 0};  // where the program put the window
  bool hiding_ = false;    // Hide() runs: the program itself hides the window
  bool placing_ = false;   // Refit() or MakeTopmost() runs: the program itself moves the window
};

// The primary screen in pixels: the measured screen values, or the system's when not measured yet.
RECT PrimaryScreenRect();
