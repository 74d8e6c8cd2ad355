#include "tool/ToolActions.h"

#include <string>

#include "core/Win32Util.h"
#include "session/ShellControl.h"
#include "core/Registry.h"
#include "tool/rules/SafeModeEntry.h"

namespace {

void Report(HWND owner, const wchar_t* text) { ShowMessage(owner, text, kAppTitle, MB_OK | MB_ICONINFORMATION); }

// True when the value now reads back as `expected`. The registry helpers
// report a key that could not be opened as success, so a write is checked
// by reading it again.
bool ReadsBack(const std::wstring& expected) {
  return GetRegValue(kWinlogonKey, L"Userinit").Trimmed() == expected;
}

// A string value GetRegValue can read: its ANSI bytes and the terminator within 1024 bytes.
bool FitsReadBuffer(const std::wstring& text) { return ToAnsi(text).size() + 1 <= 1024; }

}  // namespace

void FixRestrictions(HWND owner) {
  ClearLockPolicies();
  HideDesktopIcons(false);
  HideTaskbar(false);
  Report(owner, L"Fix troubles of abnormal program termination successfully");
}

void SetSafeModeLock(bool enable, HWND owner) {
  const std::wstring entry = SafeModeEntry(GetRegValue(kAppRegistryKey, L"APP_PATH").Trimmed());
  const RegValue userinit = GetRegValue(kWinlogonKey, L"Userinit");
  const std::wstring current = userinit.kind == RegValue::Kind::Text ? userinit.Trimmed() : std::wstring();

  if (enable) {
    if (HasSafeModeEntry(current, entry)) {
      Report(owner, L"Autolock at Windows startup in Safe Mode enabled");
      return;
    }
    // A Userinit that could not be read (missing, empty or too long) is not
    // replaced by the entry alone: that would drop the programs Windows
    // needs at log-on. Nor is a value written that would be too long to read
    // back, since "/Disable" could then no longer find the entry.
    const std::wstring updated = AddSafeModeEntry(current, entry);
    if (current.empty() || !FitsReadBuffer(updated) || SetRegValue(kWinlogonKey, L"Userinit", updated, kRegSz) != ERROR_SUCCESS ||
        !ReadsBack(updated)) {
      Report(owner, L"Enable autolock at Windows startup in Safe Mode failed");
      return;
    }
    Report(owner, L"Enable autolock at Windows startup in Safe Mode successfully");
  } else {
    if (!HasSafeModeEntry(current, entry)) {
      Report(owner, L"Autolock at Windows startup in Safe Mode disabled");
      return;
    }
    const std::wstring updated = RemoveSafeModeEntry(current, entry);
    if (SetRegValue(kWinlogonKey, L"Userinit", updated, kRegSz) != ERROR_SUCCESS || !ReadsBack(updated)) {
      Report(owner, L"Disable autolock at Windows startup in Safe Mode failed");
      return;
    }
    Report(owner, L"Disable autolock at Windows startup in Safe Mode successfully");
  }
}
