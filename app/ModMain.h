#pragma once
// Start-up, first run and program exit.
#include <cstdint>
#include <optional>

#include "session/rules/GuardRules.h"

// The process entry's work: everything before the message loop. Returns
// false when the process must end at once: a second instance, or an exit
// chosen from the tray menu while start-up still ran (first-run dialog).
// `handoff`: what the guard handed over when it started this process.
bool Main(const wchar_t* commandLine, const std::optional<GuardHandoff>& handoff);
// Begins the orderly end, wherever it is chosen (also from a message loop
// nested in a dialog's handler): hotkeys, shell windows and policies back at
// once, every window hidden, the tray icon gone, no message shown any more;
// then the message loops end. The forms themselves are released by
// FinishExit once no handler runs. Runs once; later calls do nothing.
void ExitProgram();
// The rest of the end, after the outermost message loop has returned (or
// Main returned false): the forms, the pictures, GDI+. Also when the loop
// ended without ExitProgram. Nothing is left for static destruction.
void FinishExit();
// True once ExitProgram has started.
bool ProgramExiting();
bool CheckFirstRun();
int32_t WriteAppInfo();
// reason 0: first run; otherwise: configuration missing or damaged.
void ApplyDefaultConfig(int32_t reason);
// Common controls of the dialogs (extended combo boxes, tab strip). True when no error occurred.
// (InitCommonControls is taken by comctl32 itself.)
bool InitProgramCommonControls();
