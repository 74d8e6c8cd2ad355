#pragma once
// A bordered child window with a persistent image: drawing goes into a
// 32-bit top-down DIB section, and painting copies it to the screen. GDI+
// draws on a bitmap over the same pixels (a GDI+ graphics made from a DIB's
// device context loses the alpha channel under Wine). Mouse buttons capture
// the pointer until released, so a drag that leaves the box still ends here.
#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "core/Win32Util.h"

class PictureBox : public BaseWindow {
 public:
  // width and height are the client size; `bordered` adds a one-pixel border
  // around it. `className` tells the boxes of different dialogs apart.
  static std::unique_ptr<PictureBox> Create(HWND parent, int id, int x, int y, int width, int height,
                                            bool bordered = true, const wchar_t* className = L"PadlumePictureBox");
  ~PictureBox() override;

  // The persistent image as a GDI+ bitmap (pixel format 32bpp PARGB).
  Gdiplus::Bitmap* Surface() const { return surface_.get(); }
  // Top-down pixels, 0xAARRGGBB, Width() per row.
  const uint32_t* Pixels() const { return bits_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Shows the persistent image now.
  void Refresh();
  // Moves the box to (x, y) of its parent with a picture of width x height
  // (a dialog laid out at another DPI). A new size starts a new white
  // picture: drawing objects made on the old Surface() must be made again.
  bool Place(int x, int y, int width, int height);

  // Client coordinates in pixels.
  std::function<void(int x, int y)> MouseDown, MouseMove, MouseUp;

  // Keys: the box becomes a tab stop that a click focuses too. WantsKey says
  // which keys the box takes from its dialog (arrows and characters it always
  // takes; Enter, Esc and the others when WantsKey says so), KeyDown gets each
  // press (`repeat`: the key was already down), FocusChanged the focus coming
  // and going.
  void TakeKeys(std::function<bool(UINT vk)> wantsKey, std::function<void(UINT vk, bool repeat)> keyDown,
                std::function<void(bool focused)> focusChanged);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  PictureBox() = default;
  bool Allocate(int width, int height);
  int width_ = 0, height_ = 0;
  UniqueMemDc dc_;
  UniqueBitmap dib_;
  HGDIOBJ oldBitmap_ = nullptr;
  uint32_t* bits_ = nullptr;
  std::unique_ptr<Gdiplus::Bitmap> surface_;
  bool pressed_ = false;
  std::function<bool(UINT vk)> wantsKey_;
  std::function<void(UINT vk, bool repeat)> keyDown_;
  std::function<void(bool focused)> focusChanged_;
  bool bordered_ = true;
};
