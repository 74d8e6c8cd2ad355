#pragma once
// Start-up, first run and program exit.
#include <cstdint>

// The process entry's work: everything before the message loop. Returns
// false when the process must end at once (a second instance).
bool Main(const wchar_t* commandLine);
// Orderly end: hotkeys, shell windows, policies, pictures, forms, GDI+.
void ExitProgram();
bool CheckFirstRun();
int32_t WriteAppInfo();
// reason 0: first run; otherwise: configuration missing or damaged.
void ApplyDefaultConfig(int32_t reason);
