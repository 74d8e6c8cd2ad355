/*
 * Carries out the settings that reach past the configuration record: the registry Run value for
 * start-up locking, the background picture chosen in a file dialog, and whether fast user
 * switching can be hidden.
 */
#include "settings/ConfigActions.h"

#include <string>

#include "core/ConfigFile.h"
#include "core/ModType.h"
#include "core/Registry.h"
#include "core/Win32Util.h"
#include "core/rules/TextRules.h"
#include "session/rules/LockPolicies.h"
#include "session/rules/SystemServices.h"

namespace {

class RegistryRunValue : public RunValueStore {
 public:
  // Trimmed here, so a value with surrounding blanks still compares equal to the command.
  std::wstring Read() override { return GetRegValue(kRunKey, kRunValueName).Trimmed(); }
  void Write(const std::wstring& command) override { SetRegValue(kRunKey, kRunValueName, command, REG_SZ); }
  void Delete() override { DeleteRegValue(kRunKey, kRunValueName); }

 private:
  static constexpr const wchar_t* kRunValueName = L"Ovix PC Lock";
};

}  // namespace

int32_t SetStartupLock(bool Enable) {
  RegistryRunValue store;
  return ApplyStartupLock(Enable, StartupLockCommand(Paths::AppPath, L"Padlume"), store);
}

int32_t ChooseBackgroundImage(HWND owner) {
  const std::wstring path =
      ShowFileDialog(owner, false, L"Ovix PC Lock - Choose Background Image", L"*.jpg;*.bmp;*.png|*.jpg;*.bmp;*.png");
  if (path.empty()) return 0;
  // FixedText fits the path to the record's fixed field length kBackgroundImageLength.
  Config.BackgroundImage = FixedText(path, kBackgroundImageLength);
  return 1;
}

bool FastUserSwitchingCanBeHidden() {
  const LockPolicy& policy = kLockPolicies[kHideFastUserSwitching];
  const RegValue now = GetRegValue(policy.key, policy.name);
  // A value that is already 1 counts even without write access to the key.
  return (now.kind == RegValue::Kind::Number && now.number == 1) || CanWriteRegKey(policy.key);
}
