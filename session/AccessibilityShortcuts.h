#pragma once
// The accessibility shortcuts on the real system: the flags through
// SystemParametersInfo (for this session only, nothing written to the user
// profile), the record of what the user had in the program's registry key.
// Tests replace the system calls (SetShortcutSystem) so the machine's
// settings are never changed by them.
#include <windows.h>

#include <string>

#include "session/rules/AccessibilityShortcuts.h"

extern const wchar_t* const kShortcutRecordValue;  // value under kAppRegistryKey

class SystemShortcuts : public ShortcutSystem {
 public:
  bool Read(ShortcutFlags& flags) override;
  bool Write(const ShortcutFlags& now, const ShortcutFlags& wanted) override;
  std::string LoadRecord() override;
  bool SaveRecord(const std::string& text) override;
  void DeleteRecord() override;
};

// The one in use; null installs the real one. Returns the previous one.
ShortcutSystem* SetShortcutSystem(ShortcutSystem* system);

// The rules on the one in use.
void SwitchAccessibilityShortcutsOff();
void RestoreAccessibilityShortcuts();
