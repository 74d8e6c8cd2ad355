#pragma once
// The lists of the settings dialog and how each list index maps to its field
// of the configuration record, in both directions.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/rules/ConfigRecord.h"

// One entry of the idle-time lists: caption and the seconds it stands for.
struct MinuteChoice {
  const wchar_t* Caption;
  int32_t Seconds;
};

// The 16 entries shared by the auto-lock, monitor-off and auto-hide lists.
extern const std::vector<MinuteChoice> MinuteChoices;

// secondsToIndex true: the list index of a number of seconds (0 when the
// seconds are not in the list). false: the seconds of a list index (0 when
// the index is not in the list).
int32_t ExchangeConfigData(int32_t value, bool secondsToIndex);

// The drop-down lists of the dialog.
enum class OptionList {
  AutoStartLock,  // CombAutoStartLock -> StartupLock (through the Run value)
  AutoLock,       // CombAutoLock -> AutoLockSeconds
  Monitor,        // CombMonitor -> MonitorOffSeconds
  AutoHide,       // CombAutoHide -> AutoHideSeconds
  Disconnection,  // CombDisconnection -> DisconnectNetwork
  Alert,          // CombAlert -> AlertThreshold (index + 1)
  AlertMode,      // CombAlertMode -> AlertMode (index + 1)
  LockKeyboard,   // CombLockKeyboard -> LockKeyboard
  Grid,           // CombGrid -> GridSize
  Effect,         // CombEffect -> Effects
};

// The items of a list, index 0 first, exactly as the user sees them.
const std::vector<std::wstring>& OptionItems(OptionList list);

// The index a list shows for the record when the dialog opens; -1 (no
// selection) when the stored value lies outside the list.
int OptionIndexFromConfig(const ConfigRecord& record, OptionList list);

// Writes the field of a list for the index the user chose. An index outside
// the list changes nothing and gives false. The start-up lock list asks
// `setStartupLock` (wish: lock at start-up) and stores true (-1) only when it
// reports 1. The grid list only stores GridSize; the caller rebuilds the grid
// when GridChoiceChanges said so before.
bool StoreOptionIndex(ConfigRecord& record, OptionList list, int index,
                      const std::function<int32_t(bool)>& setStartupLock = nullptr);

// True when choosing the grid index changes the grid size.
bool GridChoiceChanges(const ConfigRecord& record, int index);

// The warning text typed in the dialog: AlertWord gets it trimmed, cut to
// 128 characters and blank-padded; the result is the trimmed, uncut text the
// lock screen draws at once.
std::wstring StoreAlertWord(ConfigRecord& record, const std::wstring& typed);

// The text the dialog shows for AlertWord: cut at its first NUL, trimmed.
std::wstring AlertWordForDisplay(const ConfigRecord& record);
