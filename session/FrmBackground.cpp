// Placeholder: replaced by the real implementation.
#include "session/FrmBackground.h"

Gdiplus::Graphics* CoverGraphics = nullptr;
struct FrmBackground::Surface {};
std::unique_ptr<FrmBackground> FrmBackground::Create() { return std::unique_ptr<FrmBackground>(new FrmBackground()); }
FrmBackground::~FrmBackground() = default;
void FrmBackground::IniBackground() {}
void FrmBackground::IniEffectShow() {}
void FrmBackground::LockEffectShow() {}
void FrmBackground::UnlockEffectShow() {}
void FrmBackground::UpdateGDIPlus() {}
void FrmBackground::ExUpdateGDIPlus(uint8_t) {}
void FrmBackground::RestoreGDIPlus() {}
void FrmBackground::ShowTopmost() {}
void FrmBackground::MakeTopmost() {}
void FrmBackground::Hide() {}
void FrmBackground::EnableTimer1(bool) {}
void FrmBackground::Form_Click() {}
void FrmBackground::Form_MouseMove() {}
void FrmBackground::Timer1_Timer() {}
LRESULT FrmBackground::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return BaseWindow::HandleMessage(msg, wParam, lParam); }
