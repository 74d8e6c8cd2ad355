/*
 * Records, sets and restores the three lock policy values through a PolicySystem. ApplyPolicies
 * saves a record of the values before HoldPolicies forces each one to 1, and HoldPolicies runs
 * again while locked. RestorePolicies writes the recorded values back and deletes the record only
 * when every write succeeded.
 */
#include "session/rules/LockPolicies.h"

#include "session/rules/DecimalField.h"

const wchar_t* const kPolicySystemUserKey =
    L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
const wchar_t* const kPolicySystemMachineKey =
    L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
const wchar_t* const kPolicyExplorerUserKey =
    L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";

// The order of this array is the field order of the record and matches kHideFastUserSwitching at
// index 1.
const std::array<LockPolicy, kLockPolicyCount> kLockPolicies = {{
    {kPolicySystemUserKey, L"DisableTaskmgr"},
    {kPolicySystemMachineKey, L"HideFastUserSwitching"},
    {kPolicyExplorerUserKey, L"NoLogoff"},
}};

std::string EncodePolicyValues(const PolicyValues& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    // A missing value is written as "-", so {1, missing, 0} becomes "1,-,0".
    text += values[i] ? std::to_string(*values[i]) : std::string("-");
  }
  return text;
}

std::optional<PolicyValues> DecodePolicyValues(const std::string& text) {
  PolicyValues values;
  std::size_t at = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Only the last field runs to the end of the text; an empty field or a missing comma fails the
    // whole record.
    const std::size_t end = i + 1 < values.size() ? text.find(',', at) : text.size();
    if (end == std::string::npos || end == at) return std::nullopt;
    // A dash counts as "not there" only when it is the whole field.
    if (end - at == 1 && text[at] == '-') {
      values[i] = std::nullopt;
    } else {
      const std::optional<uint32_t> value = ParseDecimalField(text, at, end);
      if (!value) return std::nullopt;
      values[i] = *value;
    }
    at = end + 1;
  }
  return values;
}

bool PolicyHold::All() const {
  for (bool h : held) {
    if (!h) return false;
  }
  return true;
}

PolicyHold HoldPolicies(PolicySystem& system) {
  PolicyHold hold;
  for (std::size_t i = 0; i < kLockPolicies.size(); ++i) {
    PolicyValue now;
    // A value already at 1 is not rewritten, so a key that cannot be written still counts as held
    // when it already reads 1.
    if (system.Read(kLockPolicies[i], now) && now == PolicyValue(1u)) {
      hold.held[i] = true;
      continue;
    }
    // A value is held only when the write succeeds and a reread then shows 1.
    hold.held[i] = system.Write(kLockPolicies[i], 1u) && system.Read(kLockPolicies[i], now) && now == PolicyValue(1u);
  }
  return hold;
}

// A record that cannot be stored does not keep the values from being set:
// the lock comes first, and the values then stay 1 after the unlock.
PolicyHold ApplyPolicies(PolicySystem& system) {
  if (!DecodePolicyValues(system.LoadRecord())) {
    PolicyValues found;
    for (std::size_t i = 0; i < kLockPolicies.size(); ++i) {
      // A value of another type is kept as "not there"; the restore deletes it.
      if (!system.Read(kLockPolicies[i], found[i])) found[i] = std::nullopt;
    }
    system.SaveRecord(EncodePolicyValues(found));
  }
  return HoldPolicies(system);
}

void RestorePolicies(PolicySystem& system) {
  const std::string record = system.LoadRecord();
  if (record.empty()) return;
  const std::optional<PolicyValues> stored = DecodePolicyValues(record);
  if (!stored) {
    system.DeleteRecord();  // unreadable: nothing to put back
    return;
  }
  bool ok = true;
  for (std::size_t i = 0; i < kLockPolicies.size(); ++i) {
    PolicyValue now;
    // A value that already matches, including a missing one recorded as "-", is not written.
    if (system.Read(kLockPolicies[i], now) && now == (*stored)[i]) continue;
    // The write comes before `&& ok`, so every policy is still tried after an earlier failure.
    ok = system.Write(kLockPolicies[i], (*stored)[i]) && ok;
  }
  // Any failed write keeps the record for the next call.
  if (ok) system.DeleteRecord();
}
