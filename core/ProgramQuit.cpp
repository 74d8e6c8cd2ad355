/*
 * Posts WM_QUIT and records that the program itself asked for it.
 */
#include "core/ProgramQuit.h"

#include <windows.h>

namespace {
bool QuitPosted = false;
}  // namespace

void PostProgramQuit(int exitCode) {
  QuitPosted = true;
  PostQuitMessage(exitCode);
}

bool ProgramQuitPosted() { return QuitPosted; }
