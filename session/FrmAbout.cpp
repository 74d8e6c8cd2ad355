// Placeholder: replaced by the real implementation.
#include "session/FrmAbout.h"

#include "core/Forms.h"

std::unique_ptr<FrmAbout> FrmAbout::Create() { return nullptr; }
FrmAbout::~FrmAbout() = default;
LRESULT FrmAbout::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return BaseWindow::HandleMessage(msg, wParam, lParam); }
void ShowFrmAbout() {}
void UnloadFrmAbout() {}
