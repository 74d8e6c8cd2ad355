/*
 * Maps each drop-down list of the settings dialog to its items and to its field of ConfigRecord.
 * The three idle-time lists share MinuteChoices and convert seconds through ExchangeConfigData,
 * the two alarm lists store index + 1, and the other lists store the index itself.
 * OptionIndexFromConfig reads the record when the dialog opens. StoreOptionIndex writes the record
 * back on each choice and rejects indexes outside the list. StoreAlertWord and AlertWordForDisplay
 * move the warning text between the edit box and the fixed-length AlertWord.
 */
#include "settings/rules/OptionTables.h"

#include "core/rules/TextRules.h"

// The position in this vector is the list index, so the 0-second entry is index 0 and 300 seconds
// is index 5.
const std::vector<MinuteChoice> MinuteChoices = {
    {L"从不", 0},     {L"1分钟", 60},   {L"2分钟", 120},   {L"3分钟", 180},   {L"4分钟", 240},   {L"5分钟", 300},
    {L"10分钟", 600}, {L"15分钟", 900}, {L"20分钟", 1200}, {L"25分钟", 1500}, {L"30分钟", 1800}, {L"45分钟", 2700},
    {L"1小时", 3600}, {L"2小时", 7200}, {L"3小时", 10800}, {L"5小时", 18000},
};

// A linear search from index 0. Seconds not in the table, such as 90, give index 0, the 0-second
// entry, so an unknown stored time shows like 0. In the other direction, index 5 gives 300, and an
// index below 0 or at least 16 gives 0.
int32_t ExchangeConfigData(int32_t value, bool secondsToIndex) {
  const int32_t count = static_cast<int32_t>(MinuteChoices.size());
  if (secondsToIndex) {
    for (int32_t i = 0; i < count; ++i) {
      if (MinuteChoices[static_cast<std::size_t>(i)].Seconds == value) return i;
    }
    return 0;
  }
  if (value < 0 || value >= count) return 0;
  return MinuteChoices[static_cast<std::size_t>(value)].Seconds;
}

namespace {

// The captions are copied in table order, so the items of the minute lists line up with the
// MinuteChoices indexes.
std::vector<std::wstring> MinuteCaptions() {
  std::vector<std::wstring> items;
  for (const auto& choice : MinuteChoices) items.emplace_back(choice.Caption);
  return items;
}

// Checks a chosen index against the list's item count, which is 0 for a value outside the enum.
bool InList(OptionList list, int index) { return index >= 0 && index < static_cast<int>(OptionItems(list).size()); }

// The index for a stored value, or -1 when the list has no such entry.
int IndexOrNone(OptionList list, long long index) {
  // The long long lets callers pass a stored value minus 1 without overflow; AlertThreshold 0
  // arrives as -1 and yields -1.
  const long long count = static_cast<long long>(OptionItems(list).size());
  return index >= 0 && index < count ? static_cast<int>(index) : -1;
}

}  // namespace

// Each list is built once, on the first call, as a function-local static, so the returned
// references stay valid afterwards; the three idle-time lists return the same vector.
const std::vector<std::wstring>& OptionItems(OptionList list) {
  static const std::vector<std::wstring> minutes = MinuteCaptions();
  static const std::vector<std::wstring> grid = {L"3 * 3 (9 点阵)", L"4 * 4 (16 点阵) ", L"5 * 5 (25 点阵)"};
  static const std::vector<std::wstring> alert = {L"1次", L"2次", L"3次", L"4次", L"5次", L"6次", L"7次"};
  static const std::vector<std::wstring> alertMode = {L"鸣笛报警1分钟", L"鸣笛报警2分钟", L"鸣笛报警3分钟",
                                                      L"锁定计算机", L"关闭计算机"};
  static const std::vector<std::wstring> lockKeyboard = {L"禁用", L"启用"};
  static const std::vector<std::wstring> disconnection = {L"禁用(No)", L"启用(Yes)"};
  static const std::vector<std::wstring> effect = {L"关闭特技效果", L"启用特技效果"};
  static const std::vector<std::wstring> autoStartLock = {L"禁用(Off)", L"启用(On)"};
  switch (list) {
    case OptionList::AutoStartLock:
      return autoStartLock;
    case OptionList::AutoLock:
    case OptionList::Monitor:
    case OptionList::AutoHide:
      return minutes;
    case OptionList::Disconnection:
      return disconnection;
    case OptionList::Alert:
      return alert;
    case OptionList::AlertMode:
      return alertMode;
    case OptionList::LockKeyboard:
      return lockKeyboard;
    case OptionList::Grid:
      return grid;
    case OptionList::Effect:
      return effect;
  }
  // Reached only for a value outside the enum: the empty list makes InList reject every index and
  // IndexOrNone give -1.
  static const std::vector<std::wstring> none;
  return none;
}

int OptionIndexFromConfig(const ConfigRecord& r, OptionList list) {
  switch (list) {
    case OptionList::AutoStartLock:
      // Any non-zero StartupLock, including the -1 that StoreOptionIndex writes, shows as index 1.
      return r.StartupLock != 0 ? 1 : 0;
    case OptionList::AutoLock:
      return ExchangeConfigData(r.AutoLockSeconds, true);
    case OptionList::Monitor:
      return ExchangeConfigData(r.MonitorOffSeconds, true);
    case OptionList::AutoHide:
      return ExchangeConfigData(r.AutoHideSeconds, true);
    // The alarm lists store index + 1, so 0 (alarm off) shows no selection.
    case OptionList::Alert:
      return IndexOrNone(list, static_cast<long long>(r.AlertThreshold) - 1);
    case OptionList::AlertMode:
      return IndexOrNone(list, static_cast<long long>(r.AlertMode) - 1);
    case OptionList::Grid:
      // These fields are shown as stored, so GridSize 3 on the three-item grid list gives -1.
      return IndexOrNone(list, r.GridSize);
    case OptionList::Effect:
      return IndexOrNone(list, r.Effects);
    case OptionList::Disconnection:
      return IndexOrNone(list, r.DisconnectNetwork);
    case OptionList::LockKeyboard:
      return IndexOrNone(list, r.LockKeyboard);
  }
  return -1;
}

bool StoreOptionIndex(ConfigRecord& r, OptionList list, int index, const std::function<int32_t(bool)>& setStartupLock) {
  if (!InList(list, index)) return false;
  switch (list) {
    case OptionList::AutoStartLock: {
      // Without a callback nothing is asked and StartupLock becomes 0 whatever the index; with
      // one, only a reply of exactly 1 stores -1, and 0 or any other code stores 0.
      const int32_t inPlace = setStartupLock ? setStartupLock(index != 0) : 0;
      r.StartupLock = inPlace == 1 ? -1 : 0;
      break;
    }
    case OptionList::AutoLock:
      r.AutoLockSeconds = ExchangeConfigData(index, false);
      break;
    case OptionList::Monitor:
      r.MonitorOffSeconds = ExchangeConfigData(index, false);
      break;
    case OptionList::AutoHide:
      r.AutoHideSeconds = ExchangeConfigData(index, false);
      break;
    case OptionList::Alert:
      // Index 0 stores 1, so the value 0, which shows as no selection, is never written back from
      // these lists.
      r.AlertThreshold = index + 1;
      break;
    case OptionList::AlertMode:
      r.AlertMode = index + 1;
      break;
    case OptionList::Grid:
      // The narrowing casts keep every value: InList has already bounded the index to 0..2 for the
      // grid and 0..1 for the two-item lists.
      r.GridSize = static_cast<uint8_t>(index);
      break;
    case OptionList::Effect:
      r.Effects = static_cast<int16_t>(index);
      break;
    case OptionList::Disconnection:
      r.DisconnectNetwork = static_cast<int16_t>(index);
      break;
    case OptionList::LockKeyboard:
      r.LockKeyboard = static_cast<int16_t>(index);
      break;
  }
  return true;
}

bool GridChoiceChanges(const ConfigRecord& r, int index) {
  // Compares with the stored GridSize, so choosing the current size, or any index outside the
  // list, gives false.
  return InList(OptionList::Grid, index) && index != r.GridSize;
}

std::wstring StoreAlertWord(ConfigRecord& r, const std::wstring& typed) {
  // The trimmed text is returned rather than AlertWord, so the caller gets it uncut even when it
  // is longer than kAlertWordLength.
  std::wstring trimmed = TrimBlanks(typed);
  r.AlertWord = FixedText(trimmed, kAlertWordLength);
  return trimmed;
}

std::wstring AlertWordForDisplay(const ConfigRecord& r) { return TrimNull(r.AlertWord); }
