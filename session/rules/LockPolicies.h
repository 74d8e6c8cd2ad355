#pragma once
// The Windows policy values a lock sets (Task Manager off, log-off and fast
// user switching hidden), apart from the registry they live in. What the
// values held before the lock is stored first, so that the unlock, the exit,
// the start after an abnormal end and the repair put back exactly that (a
// value an administrator had set stays); while locked the values are held
// at 1 against other programs. "NoClose" (the shut-down commands) is never
// touched: shutting down ends the session and its programs, it opens
// nothing, and the power button does the same.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

extern const wchar_t* const kPolicySystemUserKey;     // HKCU ...\Policies\System
extern const wchar_t* const kPolicySystemMachineKey;  // HKLM ...\Policies\System
extern const wchar_t* const kPolicyExplorerUserKey;   // HKCU ...\Policies\Explorer

struct LockPolicy {
  const wchar_t* key;
  const wchar_t* name;
};

// In the order they are written: DisableTaskmgr (HKCU System),
// HideFastUserSwitching (HKLM System), NoLogoff (HKCU Explorer). Each is a
// REG_DWORD set to 1 while locked.
constexpr std::size_t kLockPolicyCount = 3;
extern const std::array<LockPolicy, kLockPolicyCount> kLockPolicies;
constexpr std::size_t kHideFastUserSwitching = 1;  // its index in kLockPolicies

// A value as found: nullopt when it is not there.
using PolicyValue = std::optional<uint32_t>;
using PolicyValues = std::array<PolicyValue, kLockPolicyCount>;

// The record: one field per policy, separated by commas, each the decimal
// number or "-" for a value that was not there ("1,-,0").
std::string EncodePolicyValues(const PolicyValues& values);
std::optional<PolicyValues> DecodePolicyValues(const std::string& text);

// The registry and the stored record.
class PolicySystem {
 public:
  virtual ~PolicySystem() = default;
  // False when the value cannot be read as a number (another type, an error).
  virtual bool Read(const LockPolicy& policy, PolicyValue& value) = 0;
  // Writes the number or, for nullopt, deletes the value; true on success.
  virtual bool Write(const LockPolicy& policy, const PolicyValue& value) = 0;
  virtual std::string LoadRecord() = 0;  // empty when none is stored
  virtual bool SaveRecord(const std::string& text) = 0;
  virtual void DeleteRecord() = 0;
};

// Which values read 1 after a write: a value that could not be written (the
// machine key without administrator rights) and is not already 1 is not held.
struct PolicyHold {
  std::array<bool, kLockPolicyCount> held{};
  bool All() const;
  bool FastUserSwitchingHidden() const { return held[kHideFastUserSwitching]; }
};

// At the lock. What the values hold is stored first; a record left by an
// abnormal end is kept (it holds what was there before that lock; the values
// are still the lock's). Then every value that is not 1 is set to 1.
PolicyHold ApplyPolicies(PolicySystem& system);
// While locked, when a value changed: every value that is not 1 set back to 1.
PolicyHold HoldPolicies(PolicySystem& system);
// At the unlock, the exit, the start and the repair: the stored values back
// (each only when it differs), then the record goes. Without a record
// nothing is touched; an unreadable record is dropped; a failed write keeps
// the record for the next try.
void RestorePolicies(PolicySystem& system);
