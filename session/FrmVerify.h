#pragma once
// The dialog that asks for the current pattern before the settings open.
#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "core/Win32Util.h"
#include "lockscreen/rules/GridModel.h"

class FrmVerify : public BaseWindow {
 public:
  // Form_Load: the dialog with its empty grid (not shown yet).
  static std::unique_ptr<FrmVerify> Create();
  ~FrmVerify() override;  // Form_Unload

  void IniConfigData();
  void VerifyPatternNormal();  // the empty grid
  void VerifyPatternAction();  // the grid with the drawn pattern
  // True when the drawn pattern opens the settings (the caller then unloads
  // this form and shows them); false after wiping a wrong pattern.
  bool CheckSecretPattern();

  HWND PicVerify() const { return picVerify_; }
  const PatternDraft& DrawnPattern() const { return drawnPattern_; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  FrmVerify() = default;
  bool CreateGDI();
  void ReleaseGDI();
  void RefreshPicVerify();
  void DrawRings(int slot, bool onlyDrawn);

  void PicVerify_MouseDown(float x, float y);
  void PicVerify_MouseMove(float x, float y);
  // True when the settings are to be opened.
  bool PicVerify_MouseUp();
  static LRESULT CALLBACK PicVerifyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND picVerify_ = nullptr;
  PatternDraft drawnPattern_;
  bool isDrawing_ = false;
  int32_t hitDot_ = -1;

  // PicVerify's persistent image: a 320 x 320 DIB drawn by GDI+ and copied to the screen on paint.
  UniqueMemDc memDc_;
  UniqueBitmap dib_;
  HGDIOBJ oldBitmap_ = nullptr;
  std::unique_ptr<Gdiplus::Bitmap> surface_;
  std::unique_ptr<Gdiplus::Graphics> VerifyGraphics;
  std::unique_ptr<Gdiplus::Pen> VerifyPen;
};
