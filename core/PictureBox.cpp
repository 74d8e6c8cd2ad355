/*
 * Wraps a child window around a memory DC that holds a top-down 32-bit DIB section, with a GDI+
 * bitmap over the same pixels. Allocate builds or rebuilds that pair, Place resizes both the pair
 * and the window, and WM_PAINT copies the pixels to the screen. Mouse handling pairs each press
 * with one release through pressed_ and the mouse capture. The callbacks set by TakeKeys decide
 * which keys the box takes from its dialog.
 */
#include "core/PictureBox.h"

#include <windowsx.h>

std::unique_ptr<PictureBox> PictureBox::Create(HWND parent, int id, int x, int y, int width, int height, bool bordered,
                                               const wchar_t* className) {
  std::unique_ptr<PictureBox> box(new PictureBox());
  box->bordered_ = bordered;
  // The picture is made before the window, so the first WM_PAINT already has a DC to copy from.
  if (!box->Allocate(width, height)) return nullptr;
  // A one-pixel border on each side adds two to the window's width and height.
  const int border = bordered ? 2 : 0;
  if (!box->CreateWindowOf(className, 0, WS_CHILD | WS_VISIBLE | (bordered ? WS_BORDER : 0), L"", x, y, width + border,
                           height + border, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)))) {
    return nullptr;
  }
  return box;
}

bool PictureBox::Allocate(int width, int height) {
  // The GDI+ bitmap points into the DIB's bits, so it goes first, and the old bitmap is selected
  // back before the DIB is deleted; the memory DC itself is kept across sizes.
  surface_.reset();
  if (dc_ && oldBitmap_) SelectObject(dc_.get(), oldBitmap_);
  oldBitmap_ = nullptr;
  dib_.reset();
  bits_ = nullptr;
  width_ = width;
  height_ = height;

  WindowDc screen(nullptr);
  if (!dc_) dc_.reset(CreateCompatibleDC(screen.get()));
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dib_.reset(CreateDIBSection(screen.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dc_ || !dib_ || !bits) return false;
  bits_ = static_cast<uint32_t*>(bits);
  oldBitmap_ = SelectObject(dc_.get(), dib_.get());
  // Starts white, like an empty picture box.
  for (int i = 0; i < width * height; ++i) bits_[i] = 0xFFFFFFFFu;
  surface_ =
      std::make_unique<Gdiplus::Bitmap>(width, height, width * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(bits));
  return true;
}

bool PictureBox::Place(int x, int y, int width, int height) {
  // A new picture is made only when the size changes; the same size keeps the current drawing.
  if ((width != width_ || height != height_) && !Allocate(width, height)) return false;
  const int border = bordered_ ? 2 : 0;
  if (hwnd_) {
    SetWindowPos(hwnd_, nullptr, x, y, width + border, height + border, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  return true;
}

PictureBox::~PictureBox() {
  surface_.reset();
  if (dc_ && oldBitmap_) SelectObject(dc_.get(), oldBitmap_);
}

void PictureBox::TakeKeys(std::function<bool(UINT vk)> wantsKey, std::function<void(UINT vk, bool repeat)> keyDown,
                          std::function<void(bool focused)> focusChanged) {
  wantsKey_ = std::move(wantsKey);
  keyDown_ = std::move(keyDown);
  focusChanged_ = std::move(focusChanged);
  if (hwnd_) SetWindowLongW(hwnd_, GWL_STYLE, GetWindowLongW(hwnd_, GWL_STYLE) | WS_TABSTOP);
}

void PictureBox::Refresh() {
  if (!hwnd_) return;
  InvalidateRect(hwnd_, nullptr, FALSE);
  // Paints at once instead of waiting for the next WM_PAINT from the queue.
  UpdateWindow(hwnd_);
}

LRESULT PictureBox::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      // The whole picture is copied, not just the invalid rectangle.
      BitBlt(dc, 0, 0, width_, height_, dc_.get(), 0, 0, SRCCOPY);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_GETDLGCODE: {
      if (!keyDown_) break;
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (msg && msg->message == WM_KEYDOWN && wantsKey_ && wantsKey_(static_cast<UINT>(msg->wParam)))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_KEYDOWN:
      // Bit 30 of lParam is the key's previous state, which is set for an auto-repeat.
      if (keyDown_) keyDown_(static_cast<UINT>(wParam), (lParam & (1 << 30)) != 0);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (focusChanged_) focusChanged_(msg == WM_SETFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (keyDown_ && GetFocus() != hwnd_) SetFocus(hwnd_);
      SetCapture(hwnd_);
      pressed_ = true;
      if (MouseDown) MouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEMOVE:
      if (MouseMove) MouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      // A release is ignored when its press was not seen here or the capture was lost before it.
      if (!pressed_) return 0;
      pressed_ = false;
      // Released before the handler, which may show message boxes.
      if (GetCapture() == hwnd_) ReleaseCapture();
      if (MouseUp) MouseUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture ends the press, so a later release does nothing.
      pressed_ = false;
      return 0;
  }
  return BaseWindow::HandleMessage(msg, wParam, lParam);
}
