#pragma once
// The dialog that asks for the current pattern before the settings open.
#include <windows.h>

#include <memory>

#include "core/Win32Util.h"

class FrmVerify : public BaseWindow {
 public:
  static std::unique_ptr<FrmVerify> Create();
  ~FrmVerify() override;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  FrmVerify() = default;
};
