/*
 * Reads and writes the on/off flags of five accessibility features (sticky keys, filter keys,
 * toggle keys, high contrast, mouse keys) through SystemParametersInfo, and keeps a text record in
 * the program's registry key. The shared rules SwitchShortcutsOff and RestoreShortcuts run against
 * whichever ShortcutSystem is current. SetShortcutSystem swaps that system, and null puts back the
 * single static SystemShortcuts. Write changes only the features whose wanted flags differ from
 * the ones read.
 */
#include "session/AccessibilityShortcuts.h"

#include "core/Registry.h"
#include "core/Win32Util.h"
#include "settings/rules/RegistryPath.h"

// The rules can test one constant against any feature's flags; the build fails if a header gives
// the five bits different values.
static_assert(SKF_HOTKEYACTIVE == kShortcutActive && FKF_HOTKEYACTIVE == kShortcutActive &&
                  TKF_HOTKEYACTIVE == kShortcutActive && HCF_HOTKEYACTIVE == kShortcutActive &&
                  MKF_HOTKEYACTIVE == kShortcutActive,
              "the five shortcut flags share one bit");

const wchar_t* const kShortcutRecordValue = L"AccessibilityShortcuts";

namespace {

// Reads a feature's structure, or changes its flags and writes it back.
template <class Info>
bool ReadInfo(UINT get, Info& info) {
  // The structure is zeroed and its cbSize set before every read, because these SPI calls expect
  // cbSize to match the structure.
  info = Info{};
  info.cbSize = sizeof(Info);
  return SystemParametersInfoW(get, sizeof(Info), &info, 0) != FALSE;
}

template <class Info>
bool WriteFlags(UINT get, UINT set, uint32_t flags) {
  // The whole structure is read first, so only dwFlags changes and its other fields are written
  // back as the system had them.
  Info info;
  if (!ReadInfo(get, info)) return false;
  info.dwFlags = flags;
  return SystemParametersInfoW(set, sizeof(Info), &info, 0) != FALSE;
}

SystemShortcuts& Real() {
  static SystemShortcuts real;
  return real;
}

// This returns a reference to the pointer so SetShortcutSystem can assign through it; it starts at
// the real system.
ShortcutSystem*& Current() {
  static ShortcutSystem* current = &Real();
  return current;
}

}  // namespace

bool SystemShortcuts::Read(ShortcutFlags& flags) {
  STICKYKEYS sticky;
  FILTERKEYS filter;
  TOGGLEKEYS toggle;
  HIGHCONTRASTW contrast;
  MOUSEKEYS mouse;
  // If any one read fails, the result is false and `flags` is left as it was, since it is assigned
  // only after all five succeed.
  if (!ReadInfo(SPI_GETSTICKYKEYS, sticky) || !ReadInfo(SPI_GETFILTERKEYS, filter) ||
      !ReadInfo(SPI_GETTOGGLEKEYS, toggle) || !ReadInfo(SPI_GETHIGHCONTRAST, contrast) ||
      !ReadInfo(SPI_GETMOUSEKEYS, mouse)) {
    return false;
  }
  flags = ShortcutFlags{sticky.dwFlags, filter.dwFlags, toggle.dwFlags, contrast.dwFlags, mouse.dwFlags};
  return true;
}

bool SystemShortcuts::Write(const ShortcutFlags& now, const ShortcutFlags& wanted) {
  bool ok = true;
  // The call comes before `&& ok`, so every differing feature is still written after an earlier
  // write failed.
  if (wanted.StickyKeys != now.StickyKeys)
    ok = WriteFlags<STICKYKEYS>(SPI_GETSTICKYKEYS, SPI_SETSTICKYKEYS, wanted.StickyKeys) && ok;
  if (wanted.FilterKeys != now.FilterKeys)
    ok = WriteFlags<FILTERKEYS>(SPI_GETFILTERKEYS, SPI_SETFILTERKEYS, wanted.FilterKeys) && ok;
  if (wanted.ToggleKeys != now.ToggleKeys)
    ok = WriteFlags<TOGGLEKEYS>(SPI_GETTOGGLEKEYS, SPI_SETTOGGLEKEYS, wanted.ToggleKeys) && ok;
  if (wanted.HighContrast != now.HighContrast)
    ok = WriteFlags<HIGHCONTRASTW>(SPI_GETHIGHCONTRAST, SPI_SETHIGHCONTRAST, wanted.HighContrast) && ok;
  if (wanted.MouseKeys != now.MouseKeys)
    ok = WriteFlags<MOUSEKEYS>(SPI_GETMOUSEKEYS, SPI_SETMOUSEKEYS, wanted.MouseKeys) && ok;
  return ok;
}

std::string SystemShortcuts::LoadRecord() {
  const RegValue v = GetRegValue(kAppRegistryKey, kShortcutRecordValue);
  // A missing value, or one that is not text, gives an empty string.
  return v.kind == RegValue::Kind::Text ? ToAnsi(v.Trimmed()) : std::string();
}

bool SystemShortcuts::SaveRecord(const std::string& text) {
  // A save counts only if reading it back gives the same text, so text changed by the trimming or
  // the ANSI round trip reports false.
  return SetRegValue(kAppRegistryKey, kShortcutRecordValue, FromAnsi(text), kRegSz) == ERROR_SUCCESS &&
         LoadRecord() == text;
}

void SystemShortcuts::DeleteRecord() { DeleteRegValue(kAppRegistryKey, kShortcutRecordValue); }

ShortcutSystem* SetShortcutSystem(ShortcutSystem* system) {
  ShortcutSystem* previous = Current();
  // The previous system is returned so a test can put back what it replaced.
  Current() = system ? system : &Real();
  return previous;
}

void SwitchAccessibilityShortcutsOff() { SwitchShortcutsOff(*Current()); }

void RestoreAccessibilityShortcuts() { RestoreShortcuts(*Current()); }
