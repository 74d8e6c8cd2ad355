/*
 * Places dialog controls given in design-DPI units at the layout's DPI and picks the DPI and
 * position a new dialog opens at. Place and the label variants position a child, then grow labels
 * to the measured size of their text in the dialog font. WindowSize and SizeClient turn a wanted
 * client size into a window size, using the frame at a given DPI where the system supports it.
 * DpiThatFits, DpiForNewDialog and CentredDialogRect choose a DPI for the monitor nearest the
 * primary work area's centre and centre the window there. FollowDpiChange reapplies the layout
 * after the window moves to another DPI.
 */
#include "core/DialogLayout.h"

#include "core/Dpi.h"
#include "core/Win32Util.h"

#include <algorithm>
#include <string>

// Converts pixels back to design units, rounding up so text measured in pixels is never cut.
// Example: at twice the design DPI, 5 pixels give (5D + 2D - 1) / 2D = 3 units.
int DialogLayout::Unscale(int pixels) const {
  const int64_t scaled = static_cast<int64_t>(pixels) * kDesignDpi;
  return static_cast<int>((scaled + dpi_ - 1) / dpi_);
}

// Edges are scaled one by one rather than the width, so two controls whose edges meet in design
// units still meet after rounding.
RECT DialogLayout::ScaledRect(int x, int y, int width, int height) const {
  return RECT{Scale(x), Scale(y), Scale(x + width), Scale(y + height)};
}

void DialogLayout::Place(HWND child, int x, int y, int width, int height, HFONT font) const {
  if (!child) return;
  const RECT r = ScaledRect(x, y, width, height);
  SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  // With no font given, the dialog font for this DPI is used. WM_SETFONT is sent only when the
  // font differs, which avoids a needless redraw.
  const HFONT wanted = font ? font : DialogFont(dpi_);
  if (reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)) != wanted) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(wanted), TRUE);
  }
}

namespace {
std::wstring WindowText(HWND hwnd) {
  // The extra element holds the NUL; the string is then cut to the count actually copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The extent of `text` in `font`: one line, or broken at words into `width`.
SIZE TextExtent(HFONT font, const std::wstring& text, UINT format, int width) {
  RECT r{0, 0, width, 0};
  WindowDc screen(nullptr);
  SelectedObject selected(screen.get(), font);
  // DT_CALCRECT only measures, in a screen DC with the font selected. With DT_WORDBREAK, the width
  // in r is the wrap width and the height grows to fit.
  DrawTextW(screen.get(), text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | format);
  return SIZE{r.right - r.left, r.bottom - r.top};
}
}  // namespace

void DialogLayout::PlaceLabel(HWND label, int x, int y, int width, int height) const {
  Place(label, x, y, width, height);
  const RECT r = ScaledRect(x, y, width, height);
  const SIZE text = TextExtent(DialogFont(dpi_), WindowText(label), DT_SINGLELINE, 0);
  // The label only grows, up to its single-line text size, and is never shrunk below the layout's
  // rectangle.
  const int w = std::max<int>(r.right - r.left, text.cx), h = std::max<int>(r.bottom - r.top, text.cy);
  if (w != r.right - r.left || h != r.bottom - r.top) {
    SetWindowPos(label, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void DialogLayout::PlaceWrappedLabel(HWND label, int x, int y, int width, int height) const {
  Place(label, x, y, width, height);
  const RECT r = ScaledRect(x, y, width, height);
  const SIZE text = TextExtent(DialogFont(dpi_), WindowText(label), DT_WORDBREAK, r.right - r.left);
  // Width stays as laid out; only the height grows when the wrapped text needs more lines.
  if (text.cy > r.bottom - r.top) {
    SetWindowPos(label, nullptr, 0, 0, r.right - r.left, text.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

int DialogLayout::WrappedTextHeight(const wchar_t* text, int width96) const {
  // Measured at the scaled width, then given back in design units rounded up.
  return Unscale(TextExtent(DialogFont(dpi_), text, DT_WORDBREAK, Scale(width96)).cy);
}

SIZE DialogLayout::WindowSize(int clientWidth96, int clientHeight96, DWORD style, DWORD exStyle,
                              uint32_t frameDpi) const {
  RECT r{0, 0, Scale(clientWidth96), Scale(clientHeight96)};
  // The frame at this DPI where the system can tell it (Windows 10 and later).
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  // Looked up once per process; the export is missing on older systems.
  static const auto adjustForDpi =
      reinterpret_cast<AdjustForDpi>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi"));
  if (!adjustForDpi || !adjustForDpi(&r, style, FALSE, exStyle, frameDpi != 0 ? frameDpi : dpi_)) {
    // The fallback measures the frame at the system DPI, not frameDpi.
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
  }
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void DialogLayout::SizeClient(HWND window, int clientWidth96, int clientHeight96) const {
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  // Adds the window's current frame thickness, outer size minus client size, to the scaled client
  // size.
  const int width = Scale(clientWidth96) + (outer.right - outer.left) - client.right;
  const int height = Scale(clientHeight96) + (outer.bottom - outer.top) - client.bottom;
  if (width != outer.right - outer.left || height != outer.bottom - outer.top) {
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

namespace {
RECT PrimaryWorkArea() {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}
POINT CentreOf(const RECT& r) { return POINT{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2}; }
}  // namespace

uint32_t DpiThatFits(uint32_t dpi, const RECT& workArea, int clientWidth96, int clientHeight96, DWORD style,
                     DWORD exStyle) {
  const int roomWidth = workArea.right - workArea.left, roomHeight = workArea.bottom - workArea.top;
  // Counts down one DPI at a time while the frame is always measured at the real DPI. Example: at
  // 144, if the window first fits at 120, then 120 is returned.
  for (uint32_t d = dpi; d > kDesignDpi; --d) {
    const SIZE size = DialogLayout(d).WindowSize(clientWidth96, clientHeight96, style, exStyle, dpi);
    if (size.cx <= roomWidth && size.cy <= roomHeight) return d;
  }
  // Nothing above the design DPI fit. A DPI already at or below it is returned unchanged;
  // otherwise the design DPI is returned.
  return std::min<uint32_t>(dpi, kDesignDpi);
}

uint32_t DpiWhereDialogsOpen() { return DpiAtPoint(CentreOf(PrimaryWorkArea())); }

RECT WorkAreaWhereDialogsOpen() {
  RECT work = PrimaryWorkArea();
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // The monitor nearest the primary work area's centre; when its info cannot be read, the primary
  // work area stands.
  if (GetMonitorInfoW(MonitorFromPoint(CentreOf(work), MONITOR_DEFAULTTONEAREST), &info)) work = info.rcWork;
  return work;
}

uint32_t DpiForNewDialog(int clientWidth96, int clientHeight96, DWORD style, DWORD exStyle) {
  return DpiThatFits(DpiWhereDialogsOpen(), WorkAreaWhereDialogsOpen(), clientWidth96, clientHeight96, style, exStyle);
}

RECT CentredDialogRect(const DialogLayout& layout, int clientWidth96, int clientHeight96, DWORD style, DWORD exStyle) {
  const RECT work = WorkAreaWhereDialogsOpen();
  const SIZE size = layout.WindowSize(clientWidth96, clientHeight96, style, exStyle, DpiWhereDialogsOpen());
  // A window larger than the work area gets a negative offset and overhangs both sides equally.
  const int x = work.left + ((work.right - work.left) - size.cx) / 2;
  const int y = work.top + ((work.bottom - work.top) - size.cy) / 2;
  return RECT{x, y, x + size.cx, y + size.cy};
}

uint32_t FollowDpiChange(HWND window, WPARAM wParam, LPARAM lParam, int clientWidth96, int clientHeight96) {
  // The high word of wParam carries the new DPI; 0 is taken as the design DPI.
  const uint32_t dpi = HIWORD(wParam) != 0 ? HIWORD(wParam) : kDesignDpi;
  if (const auto* suggested = reinterpret_cast<const RECT*>(lParam)) {
    SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The suggested rectangle may not give the exact client size, so the client is resized at the
  // new DPI after the move.
  DialogLayout(dpi).SizeClient(window, clientWidth96, clientHeight96);
  return dpi;
}
