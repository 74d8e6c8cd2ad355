/*
 * Turns the accessibility shortcut bits off at the lock and back on at the unlock through a
 * ShortcutSystem, with a comma record of the user's flags in between. SwitchShortcutsOff stores
 * the record before it writes anything. RestoreShortcuts reads the record, copies only the
 * shortcut bit back into the current flags, and deletes the record once the write has succeeded.
 */
#include "session/rules/AccessibilityShortcuts.h"

#include <algorithm>

#include "session/rules/DecimalField.h"

// Five full dwFlags values, not only the shortcut bit, in the order DecodeShortcutFlags reads
// them: sticky, filter, toggle, high contrast, mouse.
std::string EncodeShortcutFlags(const ShortcutFlags& f) {
  return std::to_string(f.StickyKeys) + "," + std::to_string(f.FilterKeys) + "," + std::to_string(f.ToggleKeys) + "," +
         std::to_string(f.HighContrast) + "," + std::to_string(f.MouseKeys);
}

namespace {
// A record written before Mouse Keys joined: four numbers.
bool WithoutMouseKeys(const std::string& record) { return std::count(record.begin(), record.end(), ',') == 3; }
}  // namespace

std::optional<ShortcutFlags> DecodeShortcutFlags(const std::string& text) {
  uint32_t values[5] = {};
  // Exactly three commas mean four fields; any other count reads five, so "1,2,3,4,5,6" fails
  // because its last field "5,6" holds a comma.
  const int count = WithoutMouseKeys(text) ? 4 : 5;
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    // The last field runs to the end of the text; a missing comma gives npos, which
    // ParseDecimalField rejects.
    const std::size_t end = i < count - 1 ? text.find(',', at) : text.size();
    const std::optional<uint32_t> value = ParseDecimalField(text, at, end);
    if (!value) return std::nullopt;
    values[i] = *value;
    at = end + 1;
  }
  // A four-field record leaves MouseKeys at 0 here; RestoreShortcuts puts the system's own value
  // in its place.
  return ShortcutFlags{values[0], values[1], values[2], values[3], values[4]};
}

ShortcutFlags WithShortcutsOff(ShortcutFlags f) {
  f.StickyKeys &= ~kShortcutActive;
  f.FilterKeys &= ~kShortcutActive;
  f.ToggleKeys &= ~kShortcutActive;
  f.HighContrast &= ~kShortcutActive;
  f.MouseKeys &= ~kShortcutActive;
  return f;
}

ShortcutFlags WithShortcutsOf(ShortcutFlags now, const ShortcutFlags& user) {
  // Every bit of `to` is kept except kShortcutActive, which comes from `from`: to 0x1FA and from
  // 0x4 give 0x1FE.
  auto take = [](uint32_t to, uint32_t from) { return (to & ~kShortcutActive) | (from & kShortcutActive); };
  now.StickyKeys = take(now.StickyKeys, user.StickyKeys);
  now.FilterKeys = take(now.FilterKeys, user.FilterKeys);
  now.ToggleKeys = take(now.ToggleKeys, user.ToggleKeys);
  now.HighContrast = take(now.HighContrast, user.HighContrast);
  now.MouseKeys = take(now.MouseKeys, user.MouseKeys);
  return now;
}

void SwitchShortcutsOff(ShortcutSystem& system) {
  ShortcutFlags now;
  if (!system.Read(now)) return;
  // A readable record is kept as it is, because the current flags after an abnormal end would
  // record the shortcuts as off.
  if (!DecodeShortcutFlags(system.LoadRecord())) {
    if (!system.SaveRecord(EncodeShortcutFlags(now))) return;
  }
  const ShortcutFlags off = WithShortcutsOff(now);
  // Write receives `now` so that it changes only the features that differ.
  if (off != now) system.Write(now, off);
}

void RestoreShortcuts(ShortcutSystem& system) {
  const std::string record = system.LoadRecord();
  if (record.empty()) return;
  const std::optional<ShortcutFlags> user = DecodeShortcutFlags(record);
  if (!user) {
    system.DeleteRecord();  // unreadable: nothing to put back
    return;
  }
  ShortcutFlags now;
  if (!system.Read(now)) return;
  ShortcutFlags recorded = *user;
  if (WithoutMouseKeys(record)) recorded.MouseKeys = now.MouseKeys;  // never switched off: the user's own
  const ShortcutFlags wanted = WithShortcutsOf(now, recorded);
  // A failed write returns before DeleteRecord, so the record stays for the next call; when
  // nothing differs, the record is deleted without a write.
  if (wanted != now && !system.Write(now, wanted)) return;
  system.DeleteRecord();
}
