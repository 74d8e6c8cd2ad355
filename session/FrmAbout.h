#pragma once
// The About box.
#include <windows.h>

#include <memory>

#include "core/Win32Util.h"

class FrmAbout : public BaseWindow {
 public:
  static std::unique_ptr<FrmAbout> Create();
  ~FrmAbout() override;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  FrmAbout() = default;
};
