#include "core/FullScreenWindow.h"

#include "core/ImageCache.h"
#include "core/rules/LockGuard.h"
#include "core/rules/LockState.h"

bool FullScreenWindow::CreateFullScreen(const wchar_t* className, const RECT& area, bool layered) {
  area_ = area;
  const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | (layered ? WS_EX_LAYERED : 0);
  return CreateWindowOf(className, exStyle, WS_POPUP, L"", area.left, area.top, area.right - area.left,
                        area.bottom - area.top);
}

void FullScreenWindow::Show() { ShowWindow(hwnd_, SW_SHOW); }

void FullScreenWindow::MakeTopmost(bool activate) {
  const UINT flags = activate ? SWP_NOSIZE : SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW;
  placing_ = true;
  SetWindowPos(hwnd_, HWND_TOPMOST, area_.left, area_.top, 0, 0, flags);
  placing_ = false;
}

void FullScreenWindow::Hide() {
  hiding_ = true;
  ShowWindow(hwnd_, SW_HIDE);
  hiding_ = false;
}

void FullScreenWindow::Refit(const RECT& area) {
  area_ = area;
  placing_ = true;
  SetWindowPos(hwnd_, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  placing_ = false;
}

bool FullScreenWindow::TakeBackLayering() {
  if (!LockState.IsLocked) return false;
  const LONG exStyle = GetWindowLongW(hwnd_, GWL_EXSTYLE);
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  if (!(exStyle & WS_EX_LAYERED) || !GetLayeredWindowAttributes(hwnd_, &key, &alpha, &flags)) return false;
  // Off and on again: the layered style drops the attributes.
  restyling_ = true;
  SetWindowLongW(hwnd_, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
  SetWindowLongW(hwnd_, GWL_EXSTYLE, exStyle);
  restyling_ = false;
  return true;
}

void HoldPlace(WINDOWPOS& pos, const RECT& area, const LockStateFlags& state) {
  WindowPlaceChange change{pos.x, pos.y, pos.cx, pos.cy, pos.flags};
  const WindowPlaceChange pinned{area.left, area.top, area.right - area.left, area.bottom - area.top, 0};
  RefuseForeignPlaceChange(state, change, &pinned);
  pos.x = change.x;
  pos.y = change.y;
  pos.cx = change.cx;
  pos.cy = change.cy;
  pos.flags = change.flags;
}

void KeepTopLevel(HWND hwnd) {
  if (GetAncestor(hwnd, GA_PARENT) != GetDesktopWindow()) SetParent(hwnd, nullptr);
}

void FullScreenWindow::HoldShape() {
  KeepTopLevel(hwnd_);
  // While locked, the screen outside a window region would show through.
  RECT box{};
  if (LockState.IsLocked && GetWindowRgnBox(hwnd_, &box) != ERROR) SetWindowRgn(hwnd_, nullptr, TRUE);
}

LRESULT FullScreenWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      // The lock holds: the window goes away only when the program destroys it.
      return 0;
    case WM_SYSCOMMAND: {
      // Closed, minimised or maximised only by the program itself.
      const WPARAM command = wParam & 0xFFF0;
      if (command == SC_CLOSE || command == SC_MINIMIZE || command == SC_MAXIMIZE) return 0;
      break;
    }
    case WM_WINDOWPOSCHANGING:
      // Asked for even when nothing is to change, as SetParent does once it
      // has changed the parent.
      HoldShape();
      // While locked, a hide, a move or a resize that the program did not
      // ask for (another program's ShowWindow, SetWindowPos or MoveWindow)
      // leaves the window shown over its area.
      if (!hiding_ && !placing_ && lParam) HoldPlace(*reinterpret_cast<WINDOWPOS*>(lParam), area_);
      break;
    case WM_STYLECHANGING:
      // Made click-through, the mouse would reach the windows under the
      // lock; made opaque, the window would show no picture of its own.
      if (LockState.IsLocked && !restyling_ && lParam) {
        auto* style = reinterpret_cast<STYLESTRUCT*>(lParam);
        style->styleNew = style->styleOld;
      }
      break;
    case WM_WINDOWPOSCHANGED:
      HoldShape();
      break;
    case WM_ENABLE:
      // A disabled lock window would take no click: no pattern could be drawn.
      if (!wParam && LockState.IsLocked) EnableWindow(hwnd_, TRUE);
      break;
    default:
      break;
  }
  return BaseWindow::HandleMessage(msg, wParam, lParam);
}

RECT PrimaryScreenRect() {
  const int width = ScreenValues::ScreenWidthPx > 0 ? ScreenValues::ScreenWidthPx : GetSystemMetrics(SM_CXSCREEN);
  const int height = ScreenValues::ScreenHeightPx > 0 ? ScreenValues::ScreenHeightPx : GetSystemMetrics(SM_CYSCREEN);
  return RECT{0, 0, width, height};
}
