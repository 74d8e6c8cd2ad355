/*
 * These tests check the settings dialog's option lists and how they map to and from ConfigRecord
 * fields. MinuteChoices pairs each caption with a number of seconds and backs the three time
 * lists. ExchangeConfigData converts both ways through that table and gives 0 for anything not
 * found. OptionIndexFromConfig picks the index a list opens on, with -1 for no selection.
 * StoreOptionIndex writes a chosen index back, asking a callback for the startup-lock choice and
 * storing what the callback reports. The alert-word tests cover trimming, cutting and padding to a
 * 128-character field.
 */
#include "settings/rules/OptionTables.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/rules/TextRules.h"

namespace {

// A record after ApplyDefaultValues, used as the base for comparisons.
ConfigRecord Defaults() {
  ConfigRecord r;
  ApplyDefaultValues(r);
  return r;
}

// The record as file bytes (texts are not under test here).
std::array<uint8_t, kConfigFileSize> Bytes(const ConfigRecord& r) {
  // Each character becomes one 'x', so only the lengths of texts reach the bytes. Comparing the
  // encoded bytes compares every numeric field at once.
  const AnsiCodec codec{[](const std::wstring& w) { return std::string(w.size(), 'x'); },
                        [](const std::string& s) { return std::wstring(s.size(), L'x'); }};
  return EncodeConfig(r, codec);
}

}  // namespace

TEST(MinuteChoices, CaptionsAndSeconds) {
  const struct {
    const wchar_t* caption;
    int32_t seconds;
  } expected[] = {
      {L"从不", 0},     {L"1分钟", 60},   {L"2分钟", 120},   {L"3分钟", 180},   {L"4分钟", 240},   {L"5分钟", 300},
      {L"10分钟", 600}, {L"15分钟", 900}, {L"20分钟", 1200}, {L"25分钟", 1500}, {L"30分钟", 1800}, {L"45分钟", 2700},
      {L"1小时", 3600}, {L"2小时", 7200}, {L"3小时", 10800}, {L"5小时", 18000},
  };
  ASSERT_EQ(MinuteChoices.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::wstring(MinuteChoices[i].Caption), expected[i].caption);
    EXPECT_EQ(MinuteChoices[i].Seconds, expected[i].seconds);
    // The exchange runs both ways through the same table.
    EXPECT_EQ(ExchangeConfigData(expected[i].seconds, true), static_cast<int32_t>(i));
    EXPECT_EQ(ExchangeConfigData(static_cast<int32_t>(i), false), expected[i].seconds);
  }
  // The three time lists all show the 16 MinuteChoices captions; entry 12 is the one for 3600
  // seconds.
  for (auto list : {OptionList::AutoLock, OptionList::Monitor, OptionList::AutoHide}) {
    ASSERT_EQ(OptionItems(list).size(), 16u);
    EXPECT_EQ(OptionItems(list)[12], L"1小时");
  }
}

TEST(ExchangeConfigData, UnknownValuesGiveZero) {
  // Seconds that fall between entries, lie beyond 18000 or are negative all map to index 0.
  for (int32_t seconds : {1, 59, 61, 200, 18001, -60, 2147483647}) {
    SCOPED_TRACE(seconds);
    EXPECT_EQ(ExchangeConfigData(seconds, true), 0);
  }
  // Indexes outside 0..15 map to 0 seconds.
  for (int32_t index : {-1, 16, 17, 1000, -2147483647 - 1}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(ExchangeConfigData(index, false), 0);
  }
}

TEST(OptionItems, EveryListExactly) {
  const struct {
    OptionList list;
    std::vector<std::wstring> items;
  } cases[] = {
      {OptionList::Grid, {L"3 * 3 (9 点阵)", L"4 * 4 (16 点阵) ", L"5 * 5 (25 点阵)"}},
      {OptionList::Alert, {L"1次", L"2次", L"3次", L"4次", L"5次", L"6次", L"7次"}},
      {OptionList::AlertMode, {L"鸣笛报警1分钟", L"鸣笛报警2分钟", L"鸣笛报警3分钟", L"锁定计算机", L"关闭计算机"}},
      {OptionList::LockKeyboard, {L"禁用", L"启用"}},
      {OptionList::Disconnection, {L"禁用(No)", L"启用(Yes)"}},
      {OptionList::Effect, {L"关闭特技效果", L"启用特技效果"}},
      {OptionList::AutoStartLock, {L"禁用(Off)", L"启用(On)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.list));
    // The comparison is exact, so the spacing inside captions counts too.
    EXPECT_EQ(OptionItems(c.list), c.items);
  }
}

// What each list shows on opening for a stored value, and what choosing an
// index stores. -1 is "no selection".
TEST(OptionIndex, StoredValueToIndex) {
  // Time fields missing from the table open at index 0. AlertThreshold 1..7 and AlertMode 1..5
  // open at value minus one, and other values at -1. Grid, Effects, LockKeyboard and
  // DisconnectNetwork use the value as the index, giving -1 outside the list. Any non-zero
  // StartupLock opens at 1.
  const struct {
    const char* name;
    std::function<void(ConfigRecord&)> set;
    OptionList list;
    int index;
  } cases[] = {
      {"AutoLock 200 is not a choice", [](ConfigRecord& r) { r.AutoLockSeconds = 200; }, OptionList::AutoLock, 0},
      {"AutoLock 3 minutes", [](ConfigRecord& r) { r.AutoLockSeconds = 180; }, OptionList::AutoLock, 3},
      {"Monitor 5 hours", [](ConfigRecord& r) { r.MonitorOffSeconds = 18000; }, OptionList::Monitor, 15},
      {"AutoHide 45 minutes", [](ConfigRecord& r) { r.AutoHideSeconds = 2700; }, OptionList::AutoHide, 11},
      {"AlertThreshold 3", [](ConfigRecord& r) { r.AlertThreshold = 3; }, OptionList::Alert, 2},
      {"AlertThreshold 7", [](ConfigRecord& r) { r.AlertThreshold = 7; }, OptionList::Alert, 6},
      {"AlertThreshold 0 (off)", [](ConfigRecord& r) { r.AlertThreshold = 0; }, OptionList::Alert, -1},
      {"AlertThreshold 8", [](ConfigRecord& r) { r.AlertThreshold = 8; }, OptionList::Alert, -1},
      {"AlertMode 1", [](ConfigRecord& r) { r.AlertMode = 1; }, OptionList::AlertMode, 0},
      {"AlertMode 5", [](ConfigRecord& r) { r.AlertMode = 5; }, OptionList::AlertMode, 4},
      {"AlertMode 0 (off)", [](ConfigRecord& r) { r.AlertMode = 0; }, OptionList::AlertMode, -1},
      {"AlertMode 6", [](ConfigRecord& r) { r.AlertMode = 6; }, OptionList::AlertMode, -1},
      {"AlertMode minimum", [](ConfigRecord& r) { r.AlertMode = -2147483647 - 1; }, OptionList::AlertMode, -1},
      {"Grid 4x4", [](ConfigRecord& r) { r.GridSize = 1; }, OptionList::Grid, 1},
      {"Grid 3", [](ConfigRecord& r) { r.GridSize = 3; }, OptionList::Grid, -1},
      {"Effects 1", [](ConfigRecord& r) { r.Effects = 1; }, OptionList::Effect, 1},
      {"Effects true (-1)", [](ConfigRecord& r) { r.Effects = -1; }, OptionList::Effect, -1},
      {"DisconnectNetwork 1", [](ConfigRecord& r) { r.DisconnectNetwork = 1; }, OptionList::Disconnection, 1},
      {"LockKeyboard 0", [](ConfigRecord& r) { r.LockKeyboard = 0; }, OptionList::LockKeyboard, 0},
      {"LockKeyboard 2", [](ConfigRecord& r) { r.LockKeyboard = 2; }, OptionList::LockKeyboard, -1},
      {"StartupLock true", [](ConfigRecord& r) { r.StartupLock = -1; }, OptionList::AutoStartLock, 1},
      {"StartupLock 1", [](ConfigRecord& r) { r.StartupLock = 1; }, OptionList::AutoStartLock, 1},
      {"StartupLock false", [](ConfigRecord& r) { r.StartupLock = 0; }, OptionList::AutoStartLock, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigRecord r;
    c.set(r);
    EXPECT_EQ(OptionIndexFromConfig(r, c.list), c.index);
  }
}

// Read through the tables, the defaults are AlertThreshold 3, AlertMode 1, AutoLock 180, Monitor
// 300, AutoHide 60 and Effects 1.
TEST(OptionIndex, DefaultsShowThreeTimesAndOneMinuteSiren) {
  const ConfigRecord r = Defaults();
  EXPECT_EQ(OptionItems(OptionList::Alert)[OptionIndexFromConfig(r, OptionList::Alert)], L"3次");
  EXPECT_EQ(OptionItems(OptionList::AlertMode)[OptionIndexFromConfig(r, OptionList::AlertMode)], L"鸣笛报警1分钟");
  EXPECT_EQ(OptionItems(OptionList::AutoLock)[OptionIndexFromConfig(r, OptionList::AutoLock)], L"3分钟");
  EXPECT_EQ(OptionItems(OptionList::Monitor)[OptionIndexFromConfig(r, OptionList::Monitor)], L"5分钟");
  EXPECT_EQ(OptionItems(OptionList::AutoHide)[OptionIndexFromConfig(r, OptionList::AutoHide)], L"1分钟");
  EXPECT_EQ(OptionItems(OptionList::Effect)[OptionIndexFromConfig(r, OptionList::Effect)], L"启用特技效果");
}

TEST(StoreOptionIndex, ChoiceToField) {
  const struct {
    const char* name;
    OptionList list;
    int index;
    std::function<int32_t(const ConfigRecord&)> field;
    int32_t stored;
  } cases[] = {
      {"关闭计算机", OptionList::AlertMode, 4, [](const ConfigRecord& r) { return r.AlertMode; }, 5},
      {"鸣笛报警1分钟", OptionList::AlertMode, 0, [](const ConfigRecord& r) { return r.AlertMode; }, 1},
      {"1次", OptionList::Alert, 0, [](const ConfigRecord& r) { return r.AlertThreshold; }, 1},
      {"7次", OptionList::Alert, 6, [](const ConfigRecord& r) { return r.AlertThreshold; }, 7},
      {"从不", OptionList::AutoLock, 0, [](const ConfigRecord& r) { return r.AutoLockSeconds; }, 0},
      {"5小时", OptionList::AutoLock, 15, [](const ConfigRecord& r) { return r.AutoLockSeconds; }, 18000},
      {"10分钟", OptionList::Monitor, 6, [](const ConfigRecord& r) { return r.MonitorOffSeconds; }, 600},
      {"2小时", OptionList::AutoHide, 13, [](const ConfigRecord& r) { return r.AutoHideSeconds; }, 7200},
      {"启用 keyboard", OptionList::LockKeyboard, 1, [](const ConfigRecord& r) { return int32_t{r.LockKeyboard}; }, 1},
      {"启用(Yes)", OptionList::Disconnection, 1, [](const ConfigRecord& r) { return int32_t{r.DisconnectNetwork}; },
       1},
      {"关闭特技效果", OptionList::Effect, 0, [](const ConfigRecord& r) { return int32_t{r.Effects}; }, 0},
      {"5 * 5", OptionList::Grid, 2, [](const ConfigRecord& r) { return int32_t{r.GridSize}; }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigRecord r = Defaults();
    // Both fields start at 7, so a stored 1 shows a real write rather than a leftover value.
    r.LockKeyboard = 7;
    r.DisconnectNetwork = 7;
    // Each choice maps back as OptionIndexFromConfig reads it, for example AlertMode index 4
    // storing 5.
    EXPECT_TRUE(StoreOptionIndex(r, c.list, c.index));
    EXPECT_EQ(c.field(r), c.stored);
  }
}

TEST(StoreOptionIndex, IndexOutsideTheListChangesNothing) {
  for (auto list :
       {OptionList::AutoLock, OptionList::Alert, OptionList::AlertMode, OptionList::Grid, OptionList::Effect,
        OptionList::LockKeyboard, OptionList::Disconnection, OptionList::AutoStartLock}) {
    // -1 and the list's size are the first indexes outside each list.
    for (int index : {-1, static_cast<int>(OptionItems(list).size())}) {
      SCOPED_TRACE(static_cast<int>(list) * 100 + index);
      ConfigRecord r = Defaults();
      // StartupLock is set on both sides, so a stray write of 0 or 1 would show in the bytes.
      r.StartupLock = -1;
      bool asked = false;
      EXPECT_FALSE(StoreOptionIndex(r, list, index, [&](bool) {
        asked = true;
        return 1;
      }));
      EXPECT_FALSE(asked);
      ConfigRecord unchanged = Defaults();
      unchanged.StartupLock = -1;
      // A refused index changes no byte of the record and never asks the callback.
      EXPECT_EQ(Bytes(r), Bytes(unchanged));
    }
  }
}

// The callback receives the wish (index 1 means true) and returns whether the Run value is in
// place afterwards. StartupLock becomes -1 when it returns non-zero and 0 otherwise, whatever was
// wished.
TEST(StoreOptionIndex, StartupLockFollowsTheRunValueNotTheWish) {
  const struct {
    const char* name;
    int index;
    int32_t inPlace;  // what the Run value check reports afterwards
    bool wish;
    int16_t stored;
  } cases[] = {
      {"On, written", 1, 1, true, -1},
      {"On, cannot be written", 1, 0, true, 0},
      {"Off, deleted", 0, 0, false, 0},
      {"Off, foreign value left in place", 0, 0, false, 0},
      {"Off, cannot be deleted", 0, 1, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigRecord r;
    std::optional<bool> asked;
    ASSERT_TRUE(StoreOptionIndex(r, OptionList::AutoStartLock, c.index, [&](bool wish) {
      asked = wish;
      return c.inPlace;
    }));
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(*asked, c.wish);
    EXPECT_EQ(r.StartupLock, c.stored);
    // Reopening shows what is in place.
    EXPECT_EQ(OptionIndexFromConfig(r, OptionList::AutoStartLock), c.stored ? 1 : 0);
  }
}

// Only an index 0..2 that differs from the stored GridSize counts as a change; 3 and -1 do not.
TEST(GridChoice, OnlyAnotherSizeIsAChange) {
  ConfigRecord r;
  r.GridSize = 1;
  EXPECT_FALSE(GridChoiceChanges(r, 1));
  EXPECT_TRUE(GridChoiceChanges(r, 0));
  EXPECT_TRUE(GridChoiceChanges(r, 2));
  EXPECT_FALSE(GridChoiceChanges(r, 3));
  EXPECT_FALSE(GridChoiceChanges(r, -1));
}

// StoreAlertWord trims spaces at both ends and keeps inner ones. It stores the result padded or
// cut to 128 characters and returns the trimmed text uncut, so 200 x's are stored as 128 but
// returned as 200.
TEST(AlertWord, TrimmedCutAndPaddedWhileTheLockScreenGetsItUncut) {
  const std::wstring long200(200, L'x');
  const struct {
    std::wstring typed, field, shown;
  } cases[] = {
      {L"  别碰  ", FixedText(L"别碰", 128), L"别碰"},
      {L"", std::wstring(128, L' '), L""},
      {long200, std::wstring(128, L'x'), long200},
      {L" a  b ", FixedText(L"a  b", 128), L"a  b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.size());
    ConfigRecord r;
    EXPECT_EQ(StoreAlertWord(r, c.typed), c.shown);
    EXPECT_EQ(r.AlertWord, c.field);
  }
  ConfigRecord r;
  // The field holds a space, three characters, a NUL and more text, nine characters in all.
  // AlertWordForDisplay drops the leading space and everything from the NUL on.
  r.AlertWord = FixedText(std::wstring(L" 请别碰\0junk", 9), 128);
  EXPECT_EQ(AlertWordForDisplay(r), L"请别碰");
}
