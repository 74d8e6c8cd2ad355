#pragma once
// The settings dialog.
#include <windows.h>

#include <memory>

#include "core/Win32Util.h"

class FrmConfig : public BaseWindow {
 public:
  static std::unique_ptr<FrmConfig> Create();
  ~FrmConfig() override;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  FrmConfig() = default;
};
