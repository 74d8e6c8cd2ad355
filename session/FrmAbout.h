#pragma once
// The About box.
#include <windows.h>

#include <array>
#include <functional>
#include <memory>

#include "core/DialogLayout.h"
#include "core/Win32Util.h"

class FrmAbout : public BaseWindow {
 public:
  // Called when the box is closed (OK, Esc, the close box); the owner
  // unloads the form in it, and the form touches nothing afterwards.
  using Closed = std::function<void()>;
  static std::unique_ptr<FrmAbout> Create(Closed closed);  // Form_Load
  ~FrmAbout() override;

  HWND LabAbout() const { return labAbout_; }
  HWND LabHome(int index) const { return labHome_[index]; }
  bool LinkUnderlined(int index) const { return underlined_[index]; }
  HWND Command1() const { return command1_; }
  // The DPI the box is laid out at.
  uint32_t Dpi() const { return layout_.Dpi(); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  FrmAbout() = default;
  void Form_MouseMove();
  void LabHome_MouseMove(int index);
  void LabHome_Click(int index);
  void SetUnderline(int index, bool on);
  void Paint(HDC dc);
  // The pictures and link fonts of the layout's DPI.
  void MakePicturesAndFonts();
  // Places the controls at the layout's DPI.
  void Layout();
  void FollowDpi(uint32_t dpi);
  static LRESULT CALLBACK LinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  DialogLayout layout_;
  HWND labAbout_ = nullptr;
  HWND command1_ = nullptr;
  std::array<HWND, 2> labHome_{};
  std::array<bool, 2> underlined_{};
  UniqueFont linkFont_;
  UniqueFont underlinedFont_;
  UniqueIcon productIcon_;  // Image1, 128 x 128
  UniqueIcon smallIcon_;    // Image3
  Closed closed_;
};
