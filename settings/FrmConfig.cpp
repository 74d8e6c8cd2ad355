// Placeholder: replaced by the real implementation.
#include "settings/FrmConfig.h"

#include "core/Forms.h"

std::unique_ptr<FrmConfig> FrmConfig::Create() { return nullptr; }
FrmConfig::~FrmConfig() = default;
LRESULT FrmConfig::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return BaseWindow::HandleMessage(msg, wParam, lParam); }
void ShowFrmConfig(bool) {}
void UnloadFrmConfig() {}
