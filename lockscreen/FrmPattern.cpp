// Placeholder: replaced by the real implementation.
#include "lockscreen/FrmPattern.h"

struct FrmPattern::Surface {};
std::unique_ptr<FrmPattern> FrmPattern::Create() { return std::unique_ptr<FrmPattern>(new FrmPattern()); }
FrmPattern::~FrmPattern() = default;
void FrmPattern::PatternNormal() {}
void FrmPattern::PatternAction(bool) {}
void FrmPattern::DrawText(std::wstring, double, double, uint8_t, int32_t, int32_t) {}
void FrmPattern::UpdateGDIPlus() {}
void FrmPattern::ExUpdateGDIPlus(uint8_t) {}
void FrmPattern::RestoreGDIPlus() {}
void FrmPattern::ShowTopmostFocused() {}
void FrmPattern::MakeTopmost() {}
void FrmPattern::Hide() {}
void FrmPattern::EnableTimer(int, bool) {}
void FrmPattern::Form_MouseDown(int, int, float, float) {}
void FrmPattern::Form_MouseMove(int, int, float, float) {}
void FrmPattern::Form_MouseUp(int, int, float, float) {}
void FrmPattern::Form_KeyDown(int, int) {}
void FrmPattern::Timer2_Timer() {}
LRESULT FrmPattern::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return BaseWindow::HandleMessage(msg, wParam, lParam); }
