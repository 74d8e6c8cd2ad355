#pragma once
// The unlock pattern's verifier made and checked with the system's
// PBKDF2-HMAC-SHA-256 (bcrypt.dll) and random numbers, the layout in
// core/rules/PatternVerifier.h. The system calls sit behind a seam
// (SetPatternCrypto) so tests of the windows need not spend the full cost.
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/rules/ConfigRecord.h"

struct PatternCrypto {
  // PBKDF2-HMAC-SHA-256 of `secret` with `salt`, `keySize` bytes into `key`.
  bool (*Derive)(const uint8_t* secret, std::size_t secretSize, const uint8_t* salt, std::size_t saltSize,
                 uint32_t iterations, uint8_t* key, std::size_t keySize) = nullptr;
  // `size` random bytes from the system's generator.
  bool (*Random)(uint8_t* bytes, std::size_t size) = nullptr;
};

// The system's: BCryptDeriveKeyPBKDF2 and BCryptGenRandom.
PatternCrypto SystemPatternCrypto();
// Replaces what the functions below use (set it while no check runs);
// returns what was there.
PatternCrypto SetPatternCrypto(PatternCrypto crypto);

// A verifier of the pattern (elements 1..dotCount) with a new salt and the
// current cost, in `field`. False (field untouched) when the system failed.
bool MakePatternVerifier(const std::vector<int32_t>& pattern, int dotCount, PatternArray& field);

// True when the drawn pattern opens the stored one: a verifier by deriving
// the drawn pattern's key and comparing in constant time, the plain form
// (held in memory only, never saved so) by PatternAccepted. A damaged field
// opens for nothing. Takes the verifier's full cost: not on a window's thread.
bool PatternMatches(const PatternArray& stored, const std::vector<int32_t>& drawn, int dotCount);

// Turns a pattern held in the plain form into its verifier (the grid of the
// record's GridSize). True when the field holds a verifier afterwards (also
// when it did before); false, the field as it was, when the system failed.
bool ProtectStoredPattern(ConfigRecord& record);

// Overwrites a drawn pattern's dots (SecureZeroMemory).
void WipePattern(std::vector<int32_t>& pattern);

// One check of a drawn pattern on a thread of its own, with its own copies;
// posts `message` to `notify` when done. The destructor waits for the thread.
class PatternCheck {
 public:
  PatternCheck(const PatternArray& stored, const std::vector<int32_t>& drawn, int dotCount, HWND notify,
               UINT message);
  ~PatternCheck();
  PatternCheck(const PatternCheck&) = delete;
  PatternCheck& operator=(const PatternCheck&) = delete;

  bool Done() const { return done_.load(); }
  // Waits until done; the result.
  bool Matches();

 private:
  PatternArray stored_;
  std::vector<int32_t> drawn_;
  int dotCount_;
  bool matches_ = false;
  std::atomic<bool> done_{false};
  std::thread thread_;
};
