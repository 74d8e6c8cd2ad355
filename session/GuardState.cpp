#include "session/GuardState.h"

#include <string>

namespace {
const wchar_t* const kGuardMappingName = L"Local\\Padlume.Guard";
}  // namespace

GuardMapping::GuardMapping(bool create) {
  // A new mapping is zero-filled: no program, not locked.
  handle_ = create ? CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(GuardShared),
                                        kGuardMappingName)
                   : OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, kGuardMappingName);
  if (!handle_) return;
  view_ = static_cast<GuardShared*>(MapViewOfFile(handle_, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(GuardShared)));
}

GuardMapping::~GuardMapping() {
  if (view_) UnmapViewOfFile(view_);
  if (handle_) CloseHandle(handle_);
}

namespace {
GuardMapping& SharedMapping() {
  static GuardMapping mapping(true);
  return mapping;
}
}  // namespace

GuardShared* SharedGuardState() { return SharedMapping().get(); }

bool HandOverGuardState(HANDLE process) {
  // The copies are never closed: they live as long as the guard does.
  const HANDLE self = GetCurrentProcess();
  HANDLE copy = nullptr;
  const HANDLE mapping = SharedMapping().handle();
  const bool state = mapping && DuplicateHandle(self, mapping, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
  const bool program = DuplicateHandle(self, self, process, &copy, SYNCHRONIZE, FALSE, 0);
  return state && program;
}

LONG ReadShared(volatile LONG& field) { return InterlockedCompareExchange(&field, 0, 0); }
void WriteShared(volatile LONG& field, LONG value) { InterlockedExchange(&field, value); }

GuardView ReadGuardView(GuardShared& state) {
  GuardView view;
  view.standDown = ReadShared(state.standDown) != 0;
  view.locked = ReadShared(state.locked) != 0;
  view.sessionEnding = GetSystemMetrics(SM_SHUTTINGDOWN) != 0;
  return view;
}

DWORD StandDownGuard() {
  GuardMapping mapping(false);
  if (!mapping.get()) return 0;
  WriteShared(mapping.get()->standDown, 1);
  return static_cast<DWORD>(ReadShared(mapping.get()->guardPid));
}

HANDLE StartOwnProgram(const std::wstring& arguments, DWORD* pid) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  folder = folder.substr(0, folder.rfind(L'\\') + 1);
  std::wstring commandLine = L"\"" + std::wstring(path) + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(path, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) {
    return nullptr;
  }
  CloseHandle(pi.hThread);
  if (pid) *pid = pi.dwProcessId;
  return pi.hProcess;
}
