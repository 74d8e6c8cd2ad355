#pragma once
// The dialog that asks for the current pattern before the settings open.
#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <memory>

#include "core/DialogLayout.h"
#include "core/PictureBox.h"
#include "core/Win32Util.h"
#include "lockscreen/rules/GridModel.h"
#include "lockscreen/rules/PatternKeys.h"

class FrmVerify : public BaseWindow {
 public:
  // Called when the dialog is done: `accepted` true when the right pattern
  // was drawn (the settings are to open), false when cancelled or closed.
  // The owner unloads the form in it; the form touches nothing afterwards.
  using Closed = std::function<void(bool accepted)>;
  // Form_Load: the dialog with its empty grid (not shown yet).
  static std::unique_ptr<FrmVerify> Create(Closed closed);
  ~FrmVerify() override;  // Form_Unload

  void IniConfigData();
  void VerifyPatternNormal();  // the empty grid
  void VerifyPatternAction();  // the grid with the drawn pattern
  // True when the drawn pattern opens the settings (the caller then unloads
  // this form and shows them with DrawnPattern); false after wiping a wrong
  // pattern. The key is derived on a thread of its own while the pattern
  // stays in view (500 ms), and waited for.
  bool CheckSecretPattern();

  HWND PicVerify() const { return picVerify_ ? picVerify_->hwnd() : nullptr; }
  const PatternDraft& DrawnPattern() const { return drawnPattern_; }
  // The dot under the keyboard's focus ring, 0 while it is hidden.
  int32_t FocusDot() const { return keys_.Focus(); }
  // The DPI the dialog is laid out at.
  uint32_t Dpi() const { return layout_.Dpi(); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  FrmVerify() = default;
  bool CreateGDI();
  void ReleaseGDI();
  void DrawRings(int slot, const std::vector<int32_t>& dots);
  // Places the controls at the layout's DPI.
  void Layout();
  // Laid out, the picture made and drawn again at a new DPI.
  void FollowDpi(uint32_t dpi);

  void PicVerify_MouseDown(float x, float y);
  void PicVerify_MouseMove(float x, float y);
  void PicVerify_MouseUp();
  // The pattern from the keyboard while the picture has the focus.
  void PicVerify_KeyDown(UINT vk, bool repeat);
  void PicVerify_Focus(bool focused);
  void DrawFocusRing();

  Closed closed_;
  DialogLayout layout_;
  HWND label1_ = nullptr;
  HWND cmdCancel_ = nullptr;
  // PicVerify: the 320 x 320 picture without a border, drawn by GDI+.
  std::unique_ptr<PictureBox> picVerify_;
  PatternDraft drawnPattern_;
  bool isDrawing_ = false;
  int32_t hitDot_ = -1;
  PatternKeys keys_;
  bool drawingByKeys_ = false;  // the drawn pattern comes from the keys

  std::unique_ptr<Gdiplus::Graphics> VerifyGraphics;
  std::unique_ptr<Gdiplus::Pen> VerifyPen;
};
