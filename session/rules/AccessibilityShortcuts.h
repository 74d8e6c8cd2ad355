#pragma once
// The accessibility features whose keyboard shortcuts open system windows
// over a locked screen: Sticky Keys (Shift pressed five times), Filter Keys
// (right Shift held), Toggle Keys (Num Lock held), High Contrast (Left
// Alt + Left Shift + Print Screen) and Mouse Keys (Left Alt + Left Shift +
// Num Lock). While locked their shortcuts are off.
// What the user had is stored first, so that the unlock, the exit, or the
// repair after an abnormal end puts back exactly that.
#include <cstdint>
#include <optional>
#include <string>

// The dwFlags of each feature.
struct ShortcutFlags {
  uint32_t StickyKeys = 0, FilterKeys = 0, ToggleKeys = 0, HighContrast = 0, MouseKeys = 0;
  bool operator==(const ShortcutFlags& o) const {
    return StickyKeys == o.StickyKeys && FilterKeys == o.FilterKeys && ToggleKeys == o.ToggleKeys &&
           HighContrast == o.HighContrast && MouseKeys == o.MouseKeys;
  }
  bool operator!=(const ShortcutFlags& o) const { return !(*this == o); }
};

// The shortcut's flag; the same bit in all five features (SKF_HOTKEYACTIVE,
// FKF_HOTKEYACTIVE, TKF_HOTKEYACTIVE, HCF_HOTKEYACTIVE, MKF_HOTKEYACTIVE).
constexpr uint32_t kShortcutActive = 0x00000004;

// The system's settings and the stored record of what the user had.
class ShortcutSystem {
 public:
  virtual ~ShortcutSystem() = default;
  virtual bool Read(ShortcutFlags& flags) = 0;
  // Writes the features whose flags differ from `now` (what Read gave).
  virtual bool Write(const ShortcutFlags& now, const ShortcutFlags& wanted) = 0;
  virtual std::string LoadRecord() = 0;  // empty when none is stored
  virtual bool SaveRecord(const std::string& text) = 0;
  virtual void DeleteRecord() = 0;
};

// The record: the five flags as decimal numbers, separated by commas. A record
// of four (written before Mouse Keys was switched off) is read with no Mouse
// Keys shortcut; RestoreShortcuts then leaves Mouse Keys as the system has it.
std::string EncodeShortcutFlags(const ShortcutFlags& flags);
std::optional<ShortcutFlags> DecodeShortcutFlags(const std::string& text);

// Every shortcut flag cleared, the rest as it is.
ShortcutFlags WithShortcutsOff(ShortcutFlags flags);
// The shortcut flags as in `user`, the rest as in `now`.
ShortcutFlags WithShortcutsOf(ShortcutFlags now, const ShortcutFlags& user);

// At the lock. A record left by an abnormal end is kept (it holds what the
// user had; the system still has the lock's settings). Nothing is switched
// off unless the record could be stored.
void SwitchShortcutsOff(ShortcutSystem& system);
// At the unlock, the exit, the start and the repair: the user's shortcut
// flags back, then the record goes. Without a record nothing is touched; a
// failed write keeps the record for the next try.
void RestoreShortcuts(ShortcutSystem& system);
