#pragma once
// The lock and unlock sequence and the small system services around it.
#include <windows.h>

#include <cstdint>

// The one sequence that locks (Lock true) and unlocks (Lock false).
// NoEffect suppresses the opening blinds; it is not read when unlocking.
void LockScreen(bool Lock, bool NoEffect);

void HangUpConnections();
int32_t GetIdleSeconds();
// Writes or deletes the Run value "Ovix PC Lock"; 1 when the value holds this
// program's start-up command afterwards, else 0.
int32_t SetStartupLock(bool Enable);
// Open dialog for a background picture owned by `owner`; 1 and
// Config.BackgroundImage set when one was chosen, 0 when cancelled.
int32_t ChooseBackgroundImage(HWND owner);
// Refuses the Windows 95/98/Me platform (message, then the process ends).
void CheckWindowsVersion();
void PlayAlarmSound();
void StopAlarmSound();

// HangUpConnections with the two rasapi32 entries given (tests pass fakes).
// The buffer handed to the enumeration holds 256 records of 412 bytes.
using RasEnumConnectionsFn = DWORD(WINAPI*)(void* connections, DWORD* bufferSize, DWORD* count);
using RasHangUpFn = DWORD(WINAPI*)(HANDLE connection);
void HangUpConnectionsWith(RasEnumConnectionsFn enumConnections, RasHangUpFn hangUp);
constexpr DWORD kRasConnSize = 412;
constexpr DWORD kRasConnCount = 256;
