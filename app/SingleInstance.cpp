#include "app/SingleInstance.h"

#include <sddl.h>

#include <vector>

#include "core/Win32Util.h"

namespace {

UniqueKernelHandle InstanceMutex;  // held for the life of the process

std::wstring CurrentUserSid() {
  HANDLE rawToken = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) return L"";
  UniqueKernelHandle token(rawToken);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return L"";
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return L"";
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return L"";
  std::wstring sid(text);
  LocalFree(text);
  return sid;
}

}  // namespace

std::wstring InstanceMutexName() {
  const std::wstring sid = CurrentUserSid();
  return sid.empty() ? L"" : L"Local\\Padlume.SingleInstance." + sid;
}

bool IsPreviousInstance() {
  const std::wstring sid = CurrentUserSid();
  // Without the SID there is no name of the user's own: the shared name, unprotected, as before.
  const std::wstring name = sid.empty() ? L"Local\\Padlume.SingleInstance" : InstanceMutexName();
  // Protected DACL with one entry: full access for the user, nobody else.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const std::wstring sddl = L"D:P(A;;GA;;;" + sid + L")";
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof(attributes);
  if (!sid.empty() &&
      ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    attributes.lpSecurityDescriptor = descriptor;
  }
  InstanceMutex.reset(CreateMutexW(attributes.lpSecurityDescriptor ? &attributes : nullptr, FALSE, name.c_str()));
  const DWORD error = GetLastError();
  if (descriptor) LocalFree(descriptor);
  // A mutex of that name that this user may not open (made by someone else) counts as a running instance:
  // the caller then does not run a second lock beside it, but fails closed.
  if (!InstanceMutex) return error == ERROR_ACCESS_DENIED;
  return error == ERROR_ALREADY_EXISTS;
}

UINT LockRequestMessage() {
  static const UINT message = RegisterWindowMessageW(L"Padlume.LockRequest");
  return message;
}

bool AskRunningInstanceToLock(int timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    // The tray window of the running instance; it is created early in its start.
    HWND tray = FindWindowW(L"PadlumeFrmTray", nullptr);
    DWORD pid = 0;
    if (tray) GetWindowThreadProcessId(tray, &pid);
    if (tray && pid != GetCurrentProcessId() && PostMessageW(tray, LockRequestMessage(), 0, 0)) return true;
    if (static_cast<int>(GetTickCount() - start) >= timeoutMs) return false;
    Sleep(100);
  }
}
