// Placeholder: replaced by the real implementation.
#include "session/ModAdjustPrivilege.h"

bool EnablePrivilege(int32_t, bool) { return false; }
void LockComputer() {}
void QuickShutdown() {}
void TurnMonitorOff() {}
