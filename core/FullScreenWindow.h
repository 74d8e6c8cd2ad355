#pragma once
// The base of the lock's windows (the cover, the pattern window and the
// covers of the other monitors): a topmost pop-up over a whole screen with no
// taskbar button, which only the program itself can close.
#include <windows.h>

#include "core/Win32Util.h"
#include "core/rules/LockState.h"

class FullScreenWindow : public BaseWindow {
 public:
  virtual void Show();  // show modeless
  // Topmost at the top-left corner of its area. `activate` false: shown
  // without taking the activation (the covers of the other monitors).
  virtual void MakeTopmost(bool activate = true);
  virtual void Hide();
  // Moves and sizes the window over `area` (screen coordinates), keeping its place in the z-order.
  void Refit(const RECT& area);
  // While locked, undoes another program's SetLayeredWindowAttributes on a
  // layered window (no message reports it; the window would show its
  // attributes' alpha instead of its own picture). True when it did: the
  // window's picture must then be pushed again.
  bool TakeBackLayering();

 protected:
  FullScreenWindow() = default;
  // Creates the hidden window over `area` (screen coordinates). `layered`:
  // the window is painted by layered updates only.
  bool CreateFullScreen(const wchar_t* className, const RECT& area, bool layered);
  // Refuses to close (WM_CLOSE, SC_CLOSE, Alt+F4) and to be minimised or
  // maximised; while locked, refuses to be hidden by anyone but Hide(), to be
  // moved or sized by anyone but Refit() and MakeTopmost(), to change its
  // styles (another program's SetWindowLong: click-through, not layered) and
  // to be disabled, and keeps its shape (HoldShape). The rest goes to BaseWindow.
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // Undoes what another program changed past the messages, seen when the
  // window's place changes (both calls below end with one): a parent of its
  // own (SetParent), and while locked a window region (SetWindowRgn).
  void HoldShape();
  RECT area_{0, 0, 0, 0};  // where the program put the window
  bool hiding_ = false;    // Hide() runs: the program itself hides the window
  bool placing_ = false;   // Refit() or MakeTopmost() runs: the program itself moves the window
  bool restyling_ = false;  // TakeBackLayering() runs: the program itself changes the styles
};

// While locked, what a lock window placed over `area` keeps of a change of
// its place that the program did not ask for (WM_WINDOWPOSCHANGING): it stays
// shown, at its place and size. `state`: the program's (the guard holds its
// shown cover as if locked).
void HoldPlace(WINDOWPOS& pos, const RECT& area, const LockStateFlags& state = LockState);

// Makes a window top-level again that another program made the child of one
// of its own windows (SetParent, which sends no message before it is done;
// called from WM_WINDOWPOSCHANGING, which SetParent sends after): a parent
// takes its children with it when it goes.
void KeepTopLevel(HWND hwnd);

// The primary screen in pixels: the measured screen values, or the system's when not measured yet.
RECT PrimaryScreenRect();
