// The option tables of the settings dialog. Input: a record's numbers, a
// list, an index, a typed warning text.
// Properties:
// - the index shown for any record is -1 or an item of the list;
// - storing an item's index shows that index again, and changes only that
//   list's field; an index outside the list changes nothing;
// - the idle-time table converts seconds and indices both ways consistently;
// - a stored warning text is always 128 characters and displays as typed
//   (trimmed, cut to 128).
#include <cstddef>
#include <cstdint>

#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "settings/rules/OptionTables.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// Every field but the one a list stores.
bool SameExcept(const ConfigRecord& a, const ConfigRecord& b, OptionList list) {
  using L = OptionList;
  return (list == L::Grid || a.GridSize == b.GridSize) &&
         (list == L::AutoHide || a.AutoHideSeconds == b.AutoHideSeconds) &&
         (list == L::AutoLock || a.AutoLockSeconds == b.AutoLockSeconds) &&
         (list == L::Monitor || a.MonitorOffSeconds == b.MonitorOffSeconds) &&
         (list == L::Alert || a.AlertThreshold == b.AlertThreshold) &&
         (list == L::AlertMode || a.AlertMode == b.AlertMode) &&
         (list == L::AutoStartLock || a.StartupLock == b.StartupLock) && a.Pattern == b.Pattern &&
         a.BackgroundImage == b.BackgroundImage && (list == L::LockKeyboard || a.LockKeyboard == b.LockKeyboard) &&
         a.AlertWord == b.AlertWord && (list == L::Effect || a.Effects == b.Effects) &&
         (list == L::Disconnection || a.DisconnectNetwork == b.DisconnectNetwork) && a.Signature == b.Signature;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  ConfigRecord r;
  r.GridSize = in.Take<uint8_t>();
  r.AutoHideSeconds = in.Take<int32_t>();
  r.AutoLockSeconds = in.Take<int32_t>();
  r.MonitorOffSeconds = in.Take<int32_t>();
  r.AlertThreshold = in.Take<int32_t>();
  r.AlertMode = in.Take<int32_t>();
  r.StartupLock = in.Take<int16_t>();
  r.LockKeyboard = in.Take<int16_t>();
  r.Effects = in.Take<int16_t>();
  r.DisconnectNetwork = in.Take<int16_t>();
  const auto list = static_cast<OptionList>(in.Take<uint8_t>() % 10);
  const int index = in.Take<uint8_t>() % 2 == 0 ? static_cast<int>(in.Take<int8_t>() % 20) : in.Take<int32_t>();
  const int32_t answer = in.Take<int8_t>() % 3;

  const int items = static_cast<int>(OptionItems(list).size());
  const int shown = OptionIndexFromConfig(r, list);
  FUZZ_CHECK(shown == -1 || (shown >= 0 && shown < items));

  ConfigRecord changed = r;
  const bool stored = StoreOptionIndex(changed, list, index, [&](bool) { return answer; });
  FUZZ_CHECK(stored == (index >= 0 && index < items));
  FUZZ_CHECK(SameExcept(r, changed, list));
  if (stored && list != OptionList::AutoStartLock) FUZZ_CHECK(OptionIndexFromConfig(changed, list) == index);
  if (stored && list == OptionList::AutoStartLock) {
    FUZZ_CHECK(OptionIndexFromConfig(changed, list) == (answer == 1 ? 1 : 0));
  }
  if (!stored) {
    FUZZ_CHECK(SameExcept(r, changed, OptionList::AutoStartLock) && r.StartupLock == changed.StartupLock);
  }

  // Idle times: an index's seconds give the index back; seconds give an index whose seconds they are, or 0.
  const int32_t seconds = in.Take<int32_t>();
  const int32_t fromSeconds = ExchangeConfigData(seconds, true);
  FUZZ_CHECK(fromSeconds >= 0 && fromSeconds < static_cast<int32_t>(MinuteChoices.size()));
  FUZZ_CHECK(fromSeconds == 0 || ExchangeConfigData(fromSeconds, false) == seconds);
  if (index >= 0 && index < static_cast<int>(MinuteChoices.size())) {
    FUZZ_CHECK(ExchangeConfigData(ExchangeConfigData(index, false), true) == index ||
               ExchangeConfigData(index, false) ==
                   ExchangeConfigData(ExchangeConfigData(ExchangeConfigData(index, false), true), false));
  }

  // The warning text.
  const std::wstring typed = in.TextOf(std::wstring(L" a\u4E2D\0b", 5), 200);
  const std::wstring drawn = StoreAlertWord(r, typed);
  FUZZ_CHECK(r.AlertWord.size() == kAlertWordLength);
  FUZZ_CHECK(drawn == TrimBlanks(typed));
  FUZZ_CHECK(AlertWordForDisplay(r) == TrimNull(drawn.substr(0, kAlertWordLength)));
  return 0;
}
