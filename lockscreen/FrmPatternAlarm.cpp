// Placeholder: replaced by the real implementation.
#include "lockscreen/FrmPattern.h"

bool FrmPattern::CheckSecretPattern() { return false; }
void FrmPattern::ProcessAlertMode(int32_t) {}
void FrmPattern::PatternAlert(int32_t) {}
void FrmPattern::Timer3_Timer() {}
void FrmPattern::Timer4_Timer() {}
