#include "core/DialogLayout.h"

#include "core/Dpi.h"
#include "core/Win32Util.h"

int DialogLayout::Unscale(int pixels) const {
  const int64_t scaled = static_cast<int64_t>(pixels) * kDesignDpi;
  return static_cast<int>((scaled + dpi_ - 1) / dpi_);
}

RECT DialogLayout::ScaledRect(int x, int y, int width, int height) const {
  return RECT{Scale(x), Scale(y), Scale(x + width), Scale(y + height)};
}

void DialogLayout::Place(HWND child, int x, int y, int width, int height, HFONT font) const {
  if (!child) return;
  const RECT r = ScaledRect(x, y, width, height);
  SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  const HFONT wanted = font ? font : DialogFont(dpi_);
  if (reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)) != wanted) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(wanted), TRUE);
  }
}

int DialogLayout::WrappedTextHeight(const wchar_t* text, int width96) const {
  RECT r{0, 0, Scale(width96), 0};
  WindowDc screen(nullptr);
  SelectedObject font(screen.get(), DialogFont(dpi_));
  DrawTextW(screen.get(), text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  return Unscale(r.bottom - r.top);
}

SIZE DialogLayout::WindowSize(int clientWidth96, int clientHeight96, DWORD style, DWORD exStyle) const {
  RECT r{0, 0, Scale(clientWidth96), Scale(clientHeight96)};
  // The frame at this DPI where the system can tell it (Windows 10 and later).
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi =
      reinterpret_cast<AdjustForDpi>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi"));
  if (!adjustForDpi || !adjustForDpi(&r, style, FALSE, exStyle, dpi_)) AdjustWindowRectEx(&r, style, FALSE, exStyle);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

namespace {
RECT PrimaryWorkArea() {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}
POINT CentreOf(const RECT& r) { return POINT{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2}; }
}  // namespace

uint32_t DpiWhereDialogsOpen() { return DpiAtPoint(CentreOf(PrimaryWorkArea())); }

RECT CentredDialogRect(const DialogLayout& layout, int clientWidth96, int clientHeight96, DWORD style, DWORD exStyle) {
  RECT work = PrimaryWorkArea();
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(MonitorFromPoint(CentreOf(work), MONITOR_DEFAULTTONEAREST), &info)) work = info.rcWork;
  const SIZE size = layout.WindowSize(clientWidth96, clientHeight96, style, exStyle);
  const int x = work.left + ((work.right - work.left) - size.cx) / 2;
  const int y = work.top + ((work.bottom - work.top) - size.cy) / 2;
  return RECT{x, y, x + size.cx, y + size.cy};
}

uint32_t FollowDpiChange(HWND window, WPARAM wParam, LPARAM lParam, int clientWidth96, int clientHeight96) {
  const uint32_t dpi = HIWORD(wParam) != 0 ? HIWORD(wParam) : kDesignDpi;
  const DialogLayout layout(dpi);
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  const int frameWidth = (outer.right - outer.left) - client.right;
  const int frameHeight = (outer.bottom - outer.top) - client.bottom;
  POINT at{outer.left, outer.top};
  if (const auto* suggested = reinterpret_cast<const RECT*>(lParam)) at = POINT{suggested->left, suggested->top};
  SetWindowPos(window, nullptr, at.x, at.y, layout.Scale(clientWidth96) + frameWidth,
               layout.Scale(clientHeight96) + frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  return dpi;
}
