#pragma once
// One Padlume per user and logon session. The mutex is named for the user
// (with the user's SID) and only the user's own processes may open it; a
// second start with "/StartupLock" asks the running instance to lock.
#include <windows.h>

#include <string>

// The mutex's name for the user running this process ("Local\Padlume.SingleInstance.<SID>"); empty when the
// user's SID cannot be read.
std::wstring InstanceMutexName();

// Creates (or opens) the mutex, held for the life of the process. True when
// another process already holds it.
bool IsPreviousInstance();

// The registered message that asks the running instance to lock the screen.
UINT LockRequestMessage();

// Asks the running instance to lock, waiting up to `timeoutMs` for its tray
// window. True when the request was delivered.
bool AskRunningInstanceToLock(int timeoutMs);
