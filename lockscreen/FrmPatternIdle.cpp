// Placeholder: replaced by the real implementation.
#include "lockscreen/FrmPattern.h"

void FrmPattern::Timer1_Timer() {}
void FrmPattern::AutoHideLockWindow() {}
