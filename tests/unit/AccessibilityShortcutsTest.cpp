#include "session/rules/AccessibilityShortcuts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The system's four flags and the stored record, in memory.
class FakeShortcuts : public ShortcutSystem {
 public:
  ShortcutFlags system;
  std::string record;
  bool readFails = false, writeFails = false, saveFails = false;
  int writes = 0;

  bool Read(ShortcutFlags& flags) override {
    if (readFails) return false;
    flags = system;
    return true;
  }
  bool Write(const ShortcutFlags& now, const ShortcutFlags& wanted) override {
    EXPECT_EQ(now, system) << "written against other flags than those read";
    ++writes;
    if (writeFails) return false;
    system = wanted;
    return true;
  }
  std::string LoadRecord() override { return record; }
  bool SaveRecord(const std::string& text) override {
    if (saveFails) return false;
    record = text;
    return true;
  }
  void DeleteRecord() override { record.clear(); }
};

// Other bits of each feature that the lock leaves alone: SKF_STICKYKEYSON,
// SKF_AVAILABLE, FKF_CONFIRMHOTKEY, TKF_HOTKEYSOUND, HCF_HIGHCONTRASTON,
// MKF_AVAILABLE.
constexpr ShortcutFlags kAllOn{0x1 | 0x2 | kShortcutActive, 0x8 | kShortcutActive, 0x10 | kShortcutActive,
                               0x1 | kShortcutActive, 0x2 | kShortcutActive};
constexpr ShortcutFlags kAllOff{0x1 | 0x2, 0x8, 0x10, 0x1, 0x2};
constexpr ShortcutFlags kMixed{0x2 | kShortcutActive, 0x0, 0x10 | kShortcutActive, 0x0, 0x2 | kShortcutActive};

}  // namespace

TEST(AccessibilityShortcuts, LockSwitchesTheShortcutsOffAndTheUnlockPutsBackWhatTheUserHad) {
  const struct {
    const char* label;
    ShortcutFlags user;
    int writesWhenLocking;
  } cases[] = {
      {"every shortcut on", kAllOn, 1},
      {"every shortcut off: nothing to write", kAllOff, 0},
      {"some on, some off", kMixed, 1},
      {"only the Mouse Keys shortcut on", ShortcutFlags{0x2, 0x0, 0x0, 0x0, 0x2 | kShortcutActive}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeShortcuts s;
    s.system = c.user;
    SwitchShortcutsOff(s);
    EXPECT_EQ(s.writes, c.writesWhenLocking);
    EXPECT_EQ(s.system, WithShortcutsOff(c.user));
    for (uint32_t f :
         {s.system.StickyKeys, s.system.FilterKeys, s.system.ToggleKeys, s.system.HighContrast, s.system.MouseKeys}) {
      EXPECT_EQ(f & kShortcutActive, 0u);
    }
    EXPECT_EQ(DecodeShortcutFlags(s.record), c.user);

    RestoreShortcuts(s);
    EXPECT_EQ(s.system, c.user);
    EXPECT_TRUE(s.record.empty());
  }
}

TEST(AccessibilityShortcuts, OnlyTheShortcutFlagsAreTouched) {
  ShortcutFlags f = kAllOn;
  EXPECT_EQ(WithShortcutsOff(f), kAllOff);
  // A feature switched on while locked (its own flag) stays on at the unlock.
  ShortcutFlags now = kAllOff;
  now.FilterKeys |= 0x1;
  ShortcutFlags back = WithShortcutsOf(now, kMixed);
  EXPECT_EQ(back.StickyKeys, 0x1u | 0x2u | kShortcutActive);
  EXPECT_EQ(back.FilterKeys, 0x8u | 0x1u);
  EXPECT_EQ(back.ToggleKeys, 0x10u | kShortcutActive);
  EXPECT_EQ(back.HighContrast, 0x1u);
  EXPECT_EQ(back.MouseKeys, 0x2u | kShortcutActive);
}

TEST(AccessibilityShortcuts, AfterAnAbnormalEndTheRecordStillHoldsWhatTheUserHad) {
  FakeShortcuts s;
  s.system = kAllOn;
  SwitchShortcutsOff(s);
  // The program ends without unlocking; the next start locks at once (the
  // system now has the shortcuts off): the record is not replaced by that.
  SwitchShortcutsOff(s);
  EXPECT_EQ(DecodeShortcutFlags(s.record), kAllOn);
  // The repair (or the next start) puts back the user's settings.
  RestoreShortcuts(s);
  EXPECT_EQ(s.system, kAllOn);
  EXPECT_TRUE(s.record.empty());
}

TEST(AccessibilityShortcuts, FailuresLeaveTheUsersSettingsRecoverable) {
  {
    SCOPED_TRACE("the record cannot be stored: nothing is switched off");
    FakeShortcuts s;
    s.system = kAllOn;
    s.saveFails = true;
    SwitchShortcutsOff(s);
    EXPECT_EQ(s.system, kAllOn);
    EXPECT_EQ(s.writes, 0);
  }
  {
    SCOPED_TRACE("the system cannot be read: nothing is stored or written");
    FakeShortcuts s;
    s.readFails = true;
    SwitchShortcutsOff(s);
    EXPECT_TRUE(s.record.empty());
    EXPECT_EQ(s.writes, 0);
  }
  {
    SCOPED_TRACE("the write back fails: the record stays for the next try");
    FakeShortcuts s;
    s.system = kAllOn;
    SwitchShortcutsOff(s);
    s.writeFails = true;
    RestoreShortcuts(s);
    EXPECT_FALSE(s.record.empty());
    s.writeFails = false;
    RestoreShortcuts(s);
    EXPECT_EQ(s.system, kAllOn);
    EXPECT_TRUE(s.record.empty());
  }
  {
    SCOPED_TRACE("no record: a restore touches nothing");
    FakeShortcuts s;
    s.system = kAllOff;
    s.readFails = true;
    RestoreShortcuts(s);
    EXPECT_EQ(s.writes, 0);
  }
}

TEST(AccessibilityShortcuts, RecordText) {
  EXPECT_EQ(EncodeShortcutFlags({126, 0, 4294967295u, 4, 6}), "126,0,4294967295,4,6");
  EXPECT_EQ(DecodeShortcutFlags("126,0,4294967295,4,6"), (ShortcutFlags{126, 0, 4294967295u, 4, 6}));
  EXPECT_EQ(DecodeShortcutFlags("126,0,4294967295,4"), (ShortcutFlags{126, 0, 4294967295u, 4, 0}));
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5,6", "1,,3,4,5", "1,2,3,4,x", "1,2,3,4294967296,5", "-1,2,3,4,5",
                          " 1,2,3,4,5", "1,2,3,4,"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(DecodeShortcutFlags(bad).has_value());
  }
}

// A record of four numbers, left by an abnormal end of a version that did not
// switch Mouse Keys off: the other four come back, Mouse Keys stays as the
// system has it (the user's own).
TEST(AccessibilityShortcuts, ARecordWithoutMouseKeysLeavesMouseKeysAlone) {
  for (uint32_t mouseKeys : {0x2u | kShortcutActive, 0x2u}) {
    SCOPED_TRACE(mouseKeys);
    FakeShortcuts s;
    s.system = WithShortcutsOff(kAllOn);
    s.system.MouseKeys = mouseKeys;
    s.record = "7,12,20,5";
    RestoreShortcuts(s);
    EXPECT_EQ(s.system, (ShortcutFlags{7, 12, 20, 5, mouseKeys}));
    EXPECT_TRUE(s.record.empty());
  }
}
