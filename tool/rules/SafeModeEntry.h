#pragma once
// The entry the maintenance tool adds to, or removes from, the Winlogon
// Userinit value so that Windows starts the program locked at log-on.
#include <string>

// "," + the program folder (APP_PATH, cut and trimmed) + "Padlume.exe /StartupLock".
std::wstring SafeModeEntry(const std::wstring& appPath);

// True when `current` holds the entry (case-sensitive).
bool HasSafeModeEntry(const std::wstring& current, const std::wstring& entry);

// `current` with the entry appended directly after it.
std::wstring AddSafeModeEntry(const std::wstring& current, const std::wstring& entry);

// `current` with every occurrence of the entry removed, then cut at the
// first NUL and trimmed.
std::wstring RemoveSafeModeEntry(const std::wstring& current, const std::wstring& entry);
