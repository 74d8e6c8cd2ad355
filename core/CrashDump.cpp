/*
 * Installs a last-chance handler that writes a minidump of the process and then ends it.
 * InstallCrashHandler copies the dump folder into a fixed buffer, stops the system from silently
 * swallowing exceptions in window callbacks, and routes both unhandled exceptions and
 * std::terminate into OnUnhandledException. That handler calls WriteCrashDump, which loads dbghelp
 * only when needed, names the file from the local time and process id, writes it, and prunes older
 * dumps. The folder buffer must be filled before the filter is installed, since the filter reads
 * it.
 */
#include "core/CrashDump.h"

#include <dbghelp.h>

#include <exception>
#include <vector>

#include "core/Win32Util.h"
#include "core/rules/CrashDumpRules.h"

namespace {

// Kept in a fixed buffer: the handler runs when the heap may be damaged.
wchar_t CrashFolder[MAX_PATH] = {};
// Noncontinuable code raised by OnTerminate so that a terminate passes through the
// unhandled-exception filter and gets a dump like any other crash.
constexpr DWORD kTerminateException = 0xE0504C4Du;  // "PLM": std::terminate, turned into an exception

using MiniDumpWriteDumpFn = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

// Lists only plain files that match the dump name pattern and deletes the ones DumpsToRemove
// picks; a folder with no match returns at once.
void RemoveOldDumps(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L"Padlume-*.dmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::wstring& name : DumpsToRemove(names)) DeleteFileW((folder + name).c_str());
}

// Once a dump has been attempted, the process ends with the exception's code, or 1 when no record
// was passed. The return value is only reached if termination does not take effect.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  WriteCrashDump(CrashFolder, exception);
  // Ends the process without the system's error dialog; the guard relocks.
  TerminateProcess(GetCurrentProcess(),
                   exception && exception->ExceptionRecord ? exception->ExceptionRecord->ExceptionCode : 1);
  return EXCEPTION_EXECUTE_HANDLER;
}

// Raising the exception hands control to the installed filter. TerminateProcess and the endless
// loop cover the case where the raise returns, which keeps the [[noreturn]] promise.
[[noreturn]] void OnTerminate() {
  RaiseException(kTerminateException, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  TerminateProcess(GetCurrentProcess(), kTerminateException);
  for (;;) {
  }
}

// 32-bit programs on 64-bit Windows: an exception inside a window procedure
// called from the system is otherwise swallowed and the program runs on
// damaged. The policy calls exist from Windows 7 SP1 on.
void StopSwallowingCallbackExceptions() {
  // Only this one flag is cleared; every other bit that the policy read returned is written back
  // unchanged.
  constexpr DWORD kCallbackFilterEnabled = 0x1;  // PROCESS_CALLBACK_FILTER_ENABLED
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  using GetPolicy = BOOL(WINAPI*)(DWORD*);
  using SetPolicy = BOOL(WINAPI*)(DWORD);
  const auto get = reinterpret_cast<GetPolicy>(GetProcAddress(kernel, "GetProcessUserModeExceptionPolicy"));
  const auto set = reinterpret_cast<SetPolicy>(GetProcAddress(kernel, "SetProcessUserModeExceptionPolicy"));
  DWORD flags = 0;
  // Nothing changes unless both exports exist and the current policy could be read.
  if (get && set && get(&flags)) set(flags & ~kCallbackFilterEnabled);
}

}  // namespace

std::wstring WriteCrashDump(const std::wstring& folder, EXCEPTION_POINTERS* exception) {
  // A failure here, such as the folder already existing, is ignored; the file creation below is
  // what decides.
  CreateDirectoryW(folder.c_str(), nullptr);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const DumpTime time{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
  const std::wstring path = folder + CrashDumpName(time, GetCurrentProcessId());

  UniqueModule dbghelp(LoadLibraryW(L"dbghelp.dll"));
  const auto writeDump =
      dbghelp ? reinterpret_cast<MiniDumpWriteDumpFn>(GetProcAddress(dbghelp.get(), "MiniDumpWriteDump")) : nullptr;
  // Without dbghelp or its export, no file is created at all.
  if (!writeDump) return L"";
  UniqueKernelHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    // The wrapper holds INVALID_HANDLE_VALUE here; it is released rather than closed.
    file.release();
    return L"";
  }
  MINIDUMP_EXCEPTION_INFORMATION info{};
  info.ThreadId = GetCurrentThreadId();
  // With a null exception, no exception stream is passed to the writer, and the dump holds only
  // the process state.
  info.ExceptionPointers = exception;
  info.ClientPointers = FALSE;
  const auto type = static_cast<MINIDUMP_TYPE>(MiniDumpNormal | MiniDumpWithIndirectlyReferencedMemory |
                                               MiniDumpWithThreadInfo | MiniDumpWithUnloadedModules);
  const BOOL ok = writeDump(GetCurrentProcess(), GetCurrentProcessId(), file.get(), type, exception ? &info : nullptr,
                            nullptr, nullptr);
  // Closed before deleting or pruning, so the new file is complete and no longer open.
  file.reset();
  if (!ok) {
    DeleteFileW(path.c_str());
    return L"";
  }
  // Pruning runs only after a successful write, so the new dump counts among those kept.
  RemoveOldDumps(folder);
  return path;
}

void InstallCrashHandler(const std::wstring& folder) {
  // lstrcpynW cuts a longer folder to MAX_PATH minus one characters and always ends the buffer
  // with a NUL.
  lstrcpynW(CrashFolder, folder.c_str(), MAX_PATH);
  StopSwallowingCallbackExceptions();
  SetUnhandledExceptionFilter(&OnUnhandledException);
  std::set_terminate(&OnTerminate);
}
