#pragma once
// The small system services around the lock: dial-up connections, idle
// time, the Windows version check, the alarm sound.
#include <windows.h>

#include <cstdint>

void HangUpConnections();
int32_t GetIdleSeconds();
// Refuses the Windows 95/98/Me platform (message, then the process ends).
void CheckWindowsVersion();
// The siren's sound (the program's "ALARM" resource) in a loop, until StopAlarmSound. True when it started.
bool PlayAlarmSound();
void StopAlarmSound();

// HangUpConnections with the two rasapi32 entries given (tests pass fakes).
// The buffer handed to the enumeration holds 256 records of 412 bytes.
using RasEnumConnectionsFn = DWORD(WINAPI*)(void* connections, DWORD* bufferSize, DWORD* count);
using RasHangUpFn = DWORD(WINAPI*)(HANDLE connection);
void HangUpConnectionsWith(RasEnumConnectionsFn enumConnections, RasHangUpFn hangUp);
constexpr DWORD kRasConnSize = 412;
constexpr DWORD kRasConnCount = 256;
