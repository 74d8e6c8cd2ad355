#include "session/GuardState.h"

#include <aclapi.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "core/Win32Util.h"

static_assert(offsetof(GuardShared, layoutSize) == kFirstGuardLayoutSize, "the first version's fields moved");

GuardMapping::GuardMapping(HANDLE handed) {
  // A new mapping is zero-filled: not locked, no record, no log.
  handle_ = handed ? handed
                   : CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(GuardShared), nullptr);
  if (!handle_) return;
  // The whole mapping, whatever size its maker gave it: a view is made of
  // whole pages, so one of an older, smaller layout still covers this one's
  // fields (zero past its end). A handle that is no such mapping maps nothing.
  view_ = static_cast<GuardShared*>(MapViewOfFile(handle_, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
  MEMORY_BASIC_INFORMATION region{};
  if (view_ &&
      (VirtualQuery(view_, &region, sizeof(region)) != sizeof(region) || region.RegionSize < sizeof(GuardShared))) {
    UnmapViewOfFile(view_);
    view_ = nullptr;
  }
  if (!view_) {
    if (!handed) CloseHandle(handle_);
    handle_ = nullptr;  // a handed one is not this process's to close
    return;
  }
  if (!handed) WriteShared(view_->layoutSize, static_cast<LONG>(sizeof(GuardShared)));
}

GuardMapping::~GuardMapping() {
  if (view_) UnmapViewOfFile(view_);
  if (handle_) CloseHandle(handle_);
}

namespace {
std::unique_ptr<GuardMapping>& SharedMapping() {
  static std::unique_ptr<GuardMapping> mapping;
  return mapping;
}
}  // namespace

bool OpenGuardState(HANDLE handed) {
  auto mapping = std::make_unique<GuardMapping>(handed);
  if (!mapping->get()) return false;
  SharedMapping() = std::move(mapping);
  return true;
}

GuardShared* SharedGuardState() { return SharedMapping() ? SharedMapping()->get() : nullptr; }

LONG ReadShared(volatile LONG& field) { return InterlockedCompareExchange(&field, 0, 0); }
void WriteShared(volatile LONG& field, LONG value) { InterlockedExchange(&field, value); }

GuardView ReadGuardView(GuardShared& state) {
  GuardView view;
  view.standDown = ReadShared(state.standDown) != 0;
  view.locked = ReadShared(state.locked) != 0;
  view.sessionEnding = GetSystemMetrics(SM_SHUTTINGDOWN) != 0;
  return view;
}

void WriteLockRecord(GuardShared& state, const std::vector<uint8_t>& record) {
  // Marked incomplete while it is written: a process ended half-way leaves no half record behind.
  WriteShared(state.lockRecord, 0);
  const std::size_t size = std::min(record.size(), sizeof(state.lockConfig));
  std::copy(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(size), state.lockConfig);
  std::fill(state.lockConfig + size, state.lockConfig + sizeof(state.lockConfig), 0);
  WriteShared(state.lockRecord, 1);
}

bool ReadLockRecord(GuardShared& state, std::vector<uint8_t>& record) {
  if (ReadShared(state.lockRecord) == 0) return false;
  record.assign(state.lockConfig, state.lockConfig + sizeof(state.lockConfig));
  return true;
}

namespace {

// The state was made by a version that keeps the attempt log.
bool KeepsAttempts(GuardShared& state) {
  return static_cast<std::size_t>(ReadShared(state.layoutSize)) >=
         offsetof(GuardShared, attempts) + sizeof(state.attempts);
}

}  // namespace

bool WriteAttemptLog(GuardShared& state, const AttemptLog& log) {
  if (!KeepsAttempts(state)) return false;
  // Into the slot not in use, then that slot named: a process ended half-way
  // through leaves the last whole log named.
  const LONG slot = ReadShared(state.attemptsSlot) == 1 ? 2 : 1;
  GuardAttempts& kept = state.attempts[slot - 1];
  WriteShared(kept.wrongCount, log.WrongCount);
  WriteShared(kept.lastWrongLow, static_cast<LONG>(static_cast<uint64_t>(log.LastWrongTime) & 0xFFFFFFFFu));
  WriteShared(kept.lastWrongHigh, static_cast<LONG>(static_cast<uint64_t>(log.LastWrongTime) >> 32));
  WriteShared(kept.alarmRaised, log.AlarmRaised ? 1 : 0);
  WriteShared(kept.failCount, log.FailCount);
  WriteShared(kept.alarmSeconds, log.AlarmSeconds);
  WriteShared(kept.alarmElapsed, log.AlarmElapsed);
  WriteShared(state.attemptsSlot, slot);
  return true;
}

bool ReadAttemptLog(GuardShared& state, AttemptLog& log) {
  if (!KeepsAttempts(state)) return false;
  const LONG slot = ReadShared(state.attemptsSlot);
  if (slot != 1 && slot != 2) return false;
  GuardAttempts& kept = state.attempts[slot - 1];
  log.WrongCount = ReadShared(kept.wrongCount);
  const uint64_t low = static_cast<uint32_t>(ReadShared(kept.lastWrongLow));
  const uint64_t high = static_cast<uint32_t>(ReadShared(kept.lastWrongHigh));
  log.LastWrongTime = static_cast<int64_t>(high << 32 | low);
  log.AlarmRaised = ReadShared(kept.alarmRaised) != 0;
  log.FailCount = ReadShared(kept.failCount);
  log.AlarmSeconds = ReadShared(kept.alarmSeconds);
  log.AlarmElapsed = ReadShared(kept.alarmElapsed);
  return true;
}

void ClearAttemptLog(GuardShared& state) {
  if (KeepsAttempts(state)) WriteShared(state.attemptsSlot, 0);
}

namespace {

// An inheritable duplicate of one of this process's handles, closed again with the object.
UniqueKernelHandle InheritableCopy(HANDLE source, DWORD access, DWORD options) {
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &copy, access, TRUE, options)) return {};
  return UniqueKernelHandle(copy);
}

std::wstring OwnProgramPath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

// The started process inherits exactly `handles` where the system can say so
// (an attribute list); without one, every inheritable handle of this process
// (the program makes no others).
HANDLE StartInheriting(const std::wstring& arguments, HANDLE* handles, DWORD count, DWORD* pid) {
  const std::wstring path = OwnProgramPath();
  const std::wstring folder = path.substr(0, path.rfind(L'\\') + 1);
  std::wstring commandLine = L"\"" + path + L"\" " + arguments;
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof(si);
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<uint8_t> list(size);
  DWORD flags = 0;
  if (size && InitializeProcThreadAttributeList(reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data()), 1, 0,
                                                &size)) {
    si.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
    if (UpdateProcThreadAttribute(si.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                  count * sizeof(HANDLE), nullptr, nullptr)) {
      flags = EXTENDED_STARTUPINFO_PRESENT;
    }
  }
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                      folder.c_str(), &si.StartupInfo, &pi);
  if (si.lpAttributeList) DeleteProcThreadAttributeList(si.lpAttributeList);
  if (!started) return nullptr;
  CloseHandle(pi.hThread);
  if (pid) *pid = pi.dwProcessId;
  return pi.hProcess;
}

}  // namespace

HANDLE StartWithGuardState(const std::wstring& switchName, const std::wstring& rest, DWORD* pid) {
  if (!SharedMapping()) return nullptr;
  // This process, to be waited for, told apart from another program (its file
  // name) and, by the guard, ended when its lock has stopped answering.
  UniqueKernelHandle self =
      InheritableCopy(GetCurrentProcess(), SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, 0);
  UniqueKernelHandle state = InheritableCopy(SharedMapping()->handle(), 0, DUPLICATE_SAME_ACCESS);
  if (!self || !state) return nullptr;
  HANDLE handles[2] = {self.get(), state.get()};
  const std::wstring arguments =
      HandoffArgument(switchName, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self.get())),
                      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(state.get())), rest);
  // The copies here close with the objects; the new process holds its own.
  return StartInheriting(arguments, handles, 2, pid);
}

HANDLE HandedPeer(uint32_t value) {
  // Ended already or not: its end is what the taker waits for.
  const HANDLE peer = HandedHandle(value);
  return GetProcessId(peer) != 0 ? peer : nullptr;
}

bool ProtectOwnProcess() {
  UniqueKernelHandle token;
  {
    HANDLE t = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &t)) return false;
    token.reset(t);
  }
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<uint8_t> user(size);
  if (!size || !GetTokenInformation(token.get(), TokenUser, user.data(), size, &size)) return false;
  const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;

  PACL current = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &current,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  // A deny entry goes ahead of every allow entry of the list it is merged into.
  EXPLICIT_ACCESSW deny{};
  deny.grfAccessPermissions = kDeniedProcessRights;
  deny.grfAccessMode = DENY_ACCESS;
  deny.grfInheritance = NO_INHERITANCE;
  deny.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  deny.Trustee.TrusteeType = TRUSTEE_IS_USER;
  deny.Trustee.ptstrName = static_cast<LPWSTR>(sid);
  PACL protectedAcl = nullptr;
  const DWORD merged = SetEntriesInAclW(1, &deny, current, &protectedAcl);
  LocalFree(descriptor);
  if (merged != ERROR_SUCCESS) return false;
  const DWORD set = SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, protectedAcl, nullptr);
  LocalFree(protectedAcl);
  return set == ERROR_SUCCESS;
}
