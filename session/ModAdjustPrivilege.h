#pragma once
// Actions on the machine itself: privileges, workstation lock, immediate
// shutdown, monitor off. Tests replace them through SetPowerActions.
#include <cstdint>

// True when the privilege (an ntdll privilege number, 19 = shutdown) is enabled.
bool EnablePrivilege(int32_t Privilege, bool Enable);
void LockComputer();
void QuickShutdown();
void TurnMonitorOff();
