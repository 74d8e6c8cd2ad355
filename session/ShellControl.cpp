#include "session/ShellControl.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "core/Registry.h"
#include "session/AccessibilityShortcuts.h"

const wchar_t* const kPolicyRecordValue = L"LockPolicies";

bool RegistryPolicies::Read(const LockPolicy& policy, PolicyValue& value) {
  const RegValue v = GetRegValue(policy.key, policy.name);
  switch (v.kind) {
    case RegValue::Kind::Number:
      value = static_cast<uint32_t>(v.number);
      return true;
    case RegValue::Kind::Empty:
      value = std::nullopt;
      return true;
    default:
      return false;
  }
}

bool RegistryPolicies::Write(const LockPolicy& policy, const PolicyValue& value) {
  if (!value) {
    const LONG status = DeleteRegValue(policy.key, policy.name);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }
  return SetRegValue(policy.key, policy.name, std::to_wstring(*value), kRegDword) == ERROR_SUCCESS;
}

std::string RegistryPolicies::LoadRecord() {
  const RegValue v = GetRegValue(kAppRegistryKey, kPolicyRecordValue);
  return v.kind == RegValue::Kind::Text ? ToAnsi(v.Trimmed()) : std::string();
}

bool RegistryPolicies::SaveRecord(const std::string& text) {
  return SetRegValue(kAppRegistryKey, kPolicyRecordValue, FromAnsi(text), kRegSz) == ERROR_SUCCESS &&
         LoadRecord() == text;
}

void RegistryPolicies::DeleteRecord() { DeleteRegValue(kAppRegistryKey, kPolicyRecordValue); }

PolicyHold ApplyLockPolicies() {
  RegistryPolicies registry;
  const PolicyHold hold = ApplyPolicies(registry);
  SwitchAccessibilityShortcutsOff();
  return hold;
}

void ClearLockPolicies() {
  RegistryPolicies registry;
  RestorePolicies(registry);
  RestoreAccessibilityShortcuts();
}

void PolicyWatch::Start() {
  if (thread_.joinable()) return;
  stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!stop_) return;
  thread_ = std::thread([this] { Run(); });
}

void PolicyWatch::Stop() {
  if (!thread_.joinable()) return;
  SetEvent(stop_.get());
  thread_.join();
  stop_.reset();
}

// The "Policies" key above each policy's key, watched with its subkeys (one
// event each): a value changed or deleted, or the policy's key deleted (Wine
// signals a deletion on the parent only). A key signalled is opened anew: it
// may have been deleted and made again. A notification belongs to the thread
// that asked for it, so all of it happens here.
void PolicyWatch::Run() {
  std::vector<std::wstring> paths;
  for (const LockPolicy& policy : kLockPolicies) {
    const std::wstring key(policy.key);
    const std::wstring parent = key.substr(0, key.rfind(L'\\'));
    if (std::find(paths.begin(), paths.end(), parent) == paths.end()) paths.push_back(parent);
  }
  std::vector<UniqueRegKey> keys(paths.size());
  std::vector<UniqueKernelHandle> events;
  std::vector<HANDLE> waits{stop_.get()};
  for (std::size_t i = 0; i < paths.size(); ++i) {
    events.emplace_back(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!events.back()) return;
    waits.push_back(events.back().get());
  }
  RegistryPolicies registry;
  std::vector<bool> renew(paths.size(), true);
  for (;;) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (renew[i]) keys[i] = OpenRegKeyToWatch(paths[i]);
      renew[i] = false;
      if (!keys[i]) continue;
      // Asked for before the values are read, so no change slips between.
      if (RegNotifyChangeKeyValue(keys[i].get(), TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                  events[i].get(), TRUE) != ERROR_SUCCESS) {
        keys[i].reset();
      }
    }
    HoldPolicies(registry);
    const DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0 || woken >= WAIT_OBJECT_0 + waits.size()) return;
    renew[woken - WAIT_OBJECT_0 - 1] = true;
  }
}

// The shell's windows belong to another program: they are shown and hidden
// without waiting for it (ShowWindow waits until the window's thread has
// done it), so a shell that is busy or hung never holds up a lock or an
// unlock. A shell window that is not there is skipped.
void HideDesktopIcons(bool hide) {
  HWND progman = FindWindowA("Progman", nullptr);
  HWND view = progman ? FindWindowExA(progman, nullptr, "ShellDll_DefView", nullptr) : nullptr;
  if (view) ShowWindowAsync(view, hide ? SW_HIDE : SW_SHOW);
}

void HideTaskbar(bool hide) {
  const int command = hide ? SW_HIDE : SW_SHOW;
  if (HWND tray = FindWindowA("Shell_TrayWnd", nullptr)) ShowWindowAsync(tray, command);
  // The taskbars of the other monitors, one window each, shown without taking
  // the activation. Listed first: showing one changes the z-order the search walks.
  std::vector<HWND> others;
  for (HWND tray = FindWindowExA(nullptr, nullptr, "Shell_SecondaryTrayWnd", nullptr); tray && others.size() < 64;
       tray = FindWindowExA(nullptr, tray, "Shell_SecondaryTrayWnd", nullptr)) {
    others.push_back(tray);
  }
  for (HWND tray : others) ShowWindowAsync(tray, hide ? SW_HIDE : SW_SHOWNA);
  if (HWND start = FindWindowA("Button", nullptr)) ShowWindowAsync(start, command);
}

void HideShellWindows(bool hide) {
  HideDesktopIcons(hide);
  HideTaskbar(hide);
}
