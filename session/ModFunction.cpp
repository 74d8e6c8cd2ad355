// Placeholder: replaced by the real implementation.
#include "session/ModFunction.h"

void LockScreen(bool, bool) {}
void HangUpConnections() {}
int32_t GetIdleSeconds() { return 0; }
int32_t SetStartupLock(bool) { return 0; }
int32_t ChooseBackgroundImage(HWND) { return 0; }
void CheckWindowsVersion() {}
void PlayAlarmSound() {}
void StopAlarmSound() {}
