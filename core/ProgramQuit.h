#pragma once
// The program's own request to end its message loops. A WM_QUIT that another
// program posts to a thread of this one is not such a request: the loops
// ignore it.
// Posts WM_QUIT to the calling thread and notes that the program asked for it.
void PostProgramQuit(int exitCode);
// True once the program has asked to end.
bool ProgramQuitPosted();
