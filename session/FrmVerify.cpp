// Placeholder: replaced by the real implementation.
#include "session/FrmVerify.h"

#include "core/Forms.h"

std::unique_ptr<FrmVerify> FrmVerify::Create() { return nullptr; }
FrmVerify::~FrmVerify() = default;
LRESULT FrmVerify::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return BaseWindow::HandleMessage(msg, wParam, lParam); }
void ShowFrmVerify() {}
void UnloadFrmVerify() {}
