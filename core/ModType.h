#pragma once
// The system's open and save dialogs.
#include <windows.h>

#include <string>

// The full path chosen, or "" when cancelled or when the default name is
// longer than 260 characters ("Filename Length Overflow").
std::wstring ShowFileDialog(HWND owner, bool save, const std::wstring& title, const std::wstring& filter,
                            const std::wstring& defaultName = L"", const std::wstring& defaultExt = L"",
                            const std::wstring& initialDir = L"");
