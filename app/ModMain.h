#pragma once
// Start-up, first run and program exit.
#include <cstdint>

// The process entry's work: everything before the message loop. Returns
// false when the process must end at once: a second instance, or an exit
// chosen from the tray menu while start-up still ran (first-run dialog).
bool Main(const wchar_t* commandLine);
// Orderly end: hotkeys, shell windows, policies, pictures, forms, GDI+;
// then the message loop ends. Runs once; later calls do nothing.
void ExitProgram();
// True once ExitProgram has started.
bool ProgramExiting();
bool CheckFirstRun();
int32_t WriteAppInfo();
// reason 0: first run; otherwise: configuration missing or damaged.
void ApplyDefaultConfig(int32_t reason);
// Common controls of the dialogs (extended combo boxes, tab strip). True when no error occurred.
// (InitCommonControls is taken by comctl32 itself.)
bool InitProgramCommonControls();
