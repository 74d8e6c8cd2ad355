// Placeholder: replaced by the real implementation.
#include "core/FrmTray.h"

#include "core/Forms.h"

std::unique_ptr<FrmTray> FrmTray::Create() { return nullptr; }
FrmTray::~FrmTray() = default;
LRESULT FrmTray::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return BaseWindow::HandleMessage(msg, wParam, lParam); }
