#pragma once
// The hidden form that owns the tray icon and its menu.
#include <windows.h>

#include <memory>

#include "core/Win32Util.h"

class FrmTray : public BaseWindow {
 public:
  static std::unique_ptr<FrmTray> Create();  // Form_Load: tray icon and tooltip
  ~FrmTray() override;                       // Form_Unload: tray icon removed

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  FrmTray() = default;
};
