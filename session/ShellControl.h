#pragma once
// The system-wide trace of the locked state: policy values and the shell's
// own windows (desktop icons, taskbar, start button). Shared by both programs.

#include <windows.h>

#include <string>
#include <thread>

#include "core/Win32Util.h"
#include "session/rules/LockPolicies.h"

extern const wchar_t* const kPolicyRecordValue;  // value under kAppRegistryKey: what the policies held

// The policy values in the registry; the record under the program's own key.
class RegistryPolicies : public PolicySystem {
 public:
  bool Read(const LockPolicy& policy, PolicyValue& value) override;
  bool Write(const LockPolicy& policy, const PolicyValue& value) override;
  std::string LoadRecord() override;
  bool SaveRecord(const std::string& text) override;
  void DeleteRecord() override;
};

// What the values held stored, then DisableTaskmgr = 1, HideFastUserSwitching
// = 1, NoLogoff = 1 (NoClose untouched); then the accessibility shortcuts
// off (session/AccessibilityShortcuts). Returns which values hold 1.
PolicyHold ApplyLockPolicies();
// The policy values as stored at the lock (nothing when there is no record);
// then the accessibility shortcuts as the user had them (start, unlock, exit, "/Fix").
void ClearLockPolicies();

// While locked: a thread of its own waits for changes of the policy keys
// (RegNotifyChangeKeyValue) and sets the values back to 1 at once.
class PolicyWatch {
 public:
  PolicyWatch() = default;
  PolicyWatch(const PolicyWatch&) = delete;
  PolicyWatch& operator=(const PolicyWatch&) = delete;
  ~PolicyWatch() { Stop(); }
  void Start();
  void Stop();  // the thread joined; nothing is written after it returns
  bool Running() const { return thread_.joinable(); }

 private:
  void Run();
  UniqueKernelHandle stop_;
  std::thread thread_;
};
void HideDesktopIcons(bool hide);
void HideTaskbar(bool hide);
void HideShellWindows(bool hide);  // desktop icons, then taskbars (every monitor's) and start button
