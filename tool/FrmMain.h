#pragma once
// The maintenance tool's window: three buttons, Cmd(0) "修复故障",
// Cmd(1) "启用在安全模式下开机锁定", Cmd(2) "禁用在安全模式下开机锁定".
#include <windows.h>

#include <array>
#include <memory>

#include "core/DialogLayout.h"
#include "core/Win32Util.h"

class FrmMain : public BaseWindow {
 public:
  static constexpr const wchar_t* kClassName = L"PadlumeToolFrmMain";
  static constexpr int kCmdFirstId = 100;  // Cmd(i) has the control id kCmdFirstId + i

  // Creates and shows the window; null when it cannot be created.
  static std::unique_ptr<FrmMain> Create(int showCommand);
  HWND Cmd(int index) const { return Cmd_[index]; }
  // The DPI the window is laid out at.
  uint32_t Dpi() const { return layout_.Dpi(); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  FrmMain() = default;
  void Form_Load();
  void Cmd_Click(int index);
  // Places the buttons and makes their font at the layout's DPI.
  void Layout();

  DialogLayout layout_;
  std::array<HWND, 3> Cmd_{};
  UniqueIcon bigIcon_, smallIcon_;
  UniqueFont font_;
};
