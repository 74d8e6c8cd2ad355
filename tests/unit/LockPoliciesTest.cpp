// The policy values of a lock on a registry in memory: what was there before
// the lock comes back, and the values are held at 1.
#include "session/rules/LockPolicies.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

class MemoryPolicies : public PolicySystem {
 public:
  // A name missing from the map stands for a policy that is not set. Write with an empty
  // PolicyValue erases the entry, so the map after a restore can be compared directly with the map
  // from before the lock.
  std::map<std::wstring, uint32_t> values;
  std::set<std::wstring> readOnly;  // writes fail (the machine key without administrator rights)
  // Holds whatever SaveRecord last stored, which is the text EncodePolicyValues produces, such as
  // "1,-,0".
  std::string record;
  // When false, SaveRecord leaves the record unchanged and reports failure.
  bool recordWritable = true;

  // Reading never fails here. A name that is not in the map reads as an empty PolicyValue, and the
  // record encodes that as "-".
  bool Read(const LockPolicy& p, PolicyValue& value) override {
    auto it = values.find(p.name);
    value = it == values.end() ? PolicyValue() : PolicyValue(it->second);
    return true;
  }
  bool Write(const LockPolicy& p, const PolicyValue& value) override {
    // A name in readOnly fails before anything changes, so its entry keeps whatever value the test
    // put there.
    if (readOnly.count(p.name)) return false;
    if (value) {
      values[p.name] = *value;
    } else {
      values.erase(p.name);
    }
    return true;
  }
  std::string LoadRecord() override { return record; }
  bool SaveRecord(const std::string& text) override {
    if (recordWritable) record = text;
    return recordWritable;
  }
  // DeleteRecord clears the text, so after a completed restore the tests find the record empty.
  void DeleteRecord() override { record.clear(); }
};

// The map as a lock leaves it: each of the three policy names set to 1.
const std::map<std::wstring, uint32_t> kAllOne = {
    {L"DisableTaskmgr", 1}, {L"HideFastUserSwitching", 1}, {L"NoLogoff", 1}};

// The decoder accepts exactly three comma-separated fields, each a decimal that fits in 32 bits or
// a single "-". Each bad text breaks one rule: wrong field count, empty field, letter, 4294967296
// (one past the 32-bit maximum), sign, space or a doubled dash.
TEST(LockPolicies, RecordRoundTripsAndRejectsDamage) {
  // The field order is DisableTaskmgr, HideFastUserSwitching, NoLogoff. For example,
  // {DisableTaskmgr 1, NoLogoff 0} encodes as "1,-,0".
  const PolicyValues values{PolicyValue(1u), PolicyValue(), PolicyValue(4294967295u)};
  EXPECT_EQ(EncodePolicyValues(values), "1,-,4294967295");
  EXPECT_EQ(DecodePolicyValues("1,-,4294967295"), values);
  for (const char* bad : {"", "1,2", "1,2,3,4", "1,,3", "1,x,3", "1,2,4294967296", "-1,2,3", "1, 2,3", "--,1,1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(DecodePolicyValues(bad));
  }
}

TEST(LockPolicies, TheValuesFoundAtTheLockComeBackAtTheRestore) {
  const struct {
    const char* name;
    std::map<std::wstring, uint32_t> before;
    const char* record;
  } cases[] = {
      {"none there", {}, "-,-,-"},
      {"an administrator's values", {{L"DisableTaskmgr", 1}, {L"NoLogoff", 0}}, "1,-,0"},
      {"other numbers", {{L"DisableTaskmgr", 0}, {L"HideFastUserSwitching", 7}, {L"NoLogoff", 2}}, "0,7,2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPolicies system;
    system.values = c.before;
    // All() is true only when each of the three policies ended up held.
    EXPECT_TRUE(ApplyPolicies(system).All());
    EXPECT_EQ(system.values, kAllOne);
    EXPECT_EQ(system.record, c.record);
    RestorePolicies(system);
    EXPECT_EQ(system.values, c.before);
    EXPECT_EQ(system.record, "");
  }
}

TEST(LockPolicies, ARecordLeftByAnAbnormalEndIsKeptAndWithoutOneNothingIsTouched) {
  MemoryPolicies system;
  system.values = kAllOne;  // as the ended lock left them
  system.record = "0,-,-";
  // A record already present is kept rather than replaced with the all-one values now in the map,
  // so the restore brings back the values from before the first lock.
  ApplyPolicies(system);  // the relock
  EXPECT_EQ(system.record, "0,-,-");
  RestorePolicies(system);  // the unlock, or the repair
  // "0,-,-" writes DisableTaskmgr back to 0 and erases the other two.
  EXPECT_EQ(system.values, (std::map<std::wstring, uint32_t>{{L"DisableTaskmgr", 0}}));

  // No record: an administrator's values, not the lock's; left alone.
  system.values = kAllOne;
  RestorePolicies(system);
  EXPECT_EQ(system.values, kAllOne);

  // An unreadable record is dropped, the values left alone.
  system.record = "garbage";
  RestorePolicies(system);
  EXPECT_EQ(system.record, "");
  EXPECT_EQ(system.values, kAllOne);
}

TEST(LockPolicies, HoldSetsBackWhatAnotherProgramChanged) {
  MemoryPolicies system;
  ApplyPolicies(system);
  // This changes one value and removes another, as a program outside the lock might.
  system.values[L"DisableTaskmgr"] = 0;
  system.values.erase(L"NoLogoff");
  EXPECT_TRUE(HoldPolicies(system).All());
  EXPECT_EQ(system.values, kAllOne);
  // The record is still "-,-,-" from the apply on the empty map.
  EXPECT_EQ(system.record, "-,-,-") << "the hold does not touch the record";
}

TEST(LockPolicies, AMachineValueThatCannotBeWrittenIsReportedNotHidden) {
  MemoryPolicies system;
  system.readOnly = {L"HideFastUserSwitching"};
  PolicyHold hold = ApplyPolicies(system);
  EXPECT_FALSE(hold.FastUserSwitchingHidden());
  EXPECT_FALSE(hold.All());
  // held is indexed in record order, so only index 1, HideFastUserSwitching, fails.
  EXPECT_TRUE(hold.held[0] && hold.held[2]);
  // The restore has nothing to put back there; the record goes.
  RestorePolicies(system);
  EXPECT_EQ(system.record, "");
  // The failed write added nothing, and the record's "-" for that name has nothing to remove.
  EXPECT_TRUE(system.values.empty());

  // Already hidden by an administrator: held, though not writable.
  system.values[L"HideFastUserSwitching"] = 1;
  // The value already reads 1, so it counts as hidden even though the write fails.
  EXPECT_TRUE(ApplyPolicies(system).FastUserSwitchingHidden());
  RestorePolicies(system);
  // The record holds "-,1,-". The write of 1 is refused, so the value stays at 1 and only the
  // other two entries are erased.
  EXPECT_EQ(system.values, (std::map<std::wstring, uint32_t>{{L"HideFastUserSwitching", 1}}));
}

// A restore with one refused write leaves the record in place. The next restore, with writes
// allowed, finishes and clears it.
TEST(LockPolicies, AFailedRestoreKeepsTheRecordForTheNextTry) {
  MemoryPolicies system;
  ApplyPolicies(system);
  system.readOnly = {L"NoLogoff"};
  RestorePolicies(system);
  EXPECT_EQ(system.record, "-,-,-");
  system.readOnly.clear();
  RestorePolicies(system);
  EXPECT_EQ(system.record, "");
  EXPECT_TRUE(system.values.empty());
}

TEST(LockPolicies, TheLockComesFirstWhenTheRecordCannotBeStored) {
  MemoryPolicies system;
  system.recordWritable = false;
  // The failed SaveRecord does not stop the three values from being written.
  EXPECT_TRUE(ApplyPolicies(system).All());
  EXPECT_EQ(system.values, kAllOne);
}

}  // namespace
