#pragma once
// Crash reports: an unhandled exception writes a minidump into a folder
// (dbghelp's MiniDumpWriteDump, loaded when needed), keeps the newest
// kCrashDumpsKept dumps there, and ends the process.
#include <windows.h>

#include <string>

// From now on an unhandled exception (and std::terminate) in this process
// writes a dump into `folder` (with a trailing backslash; made when missing)
// and ends the process.
void InstallCrashHandler(const std::wstring& folder);

// Writes one dump of this process for the exception into `folder` and removes
// the oldest dumps past kCrashDumpsKept. The path written, or "" on failure.
std::wstring WriteCrashDump(const std::wstring& folder, EXCEPTION_POINTERS* exception);
