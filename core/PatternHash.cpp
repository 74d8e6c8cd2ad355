/*
 * Makes and checks pattern verifiers through a replaceable pair of functions, by default the
 * system's PBKDF2 and random generator. MakePatternVerifier draws a new salt, derives a key from
 * the pattern's secret and encodes salt, cost and key into the pattern field; PatternMatches
 * decodes that field and compares a newly derived key. PatternCheck runs PatternMatches on its own
 * thread with copies of its inputs. Each temporary secret, key and dot list is zeroed after use.
 */
#include "core/PatternHash.h"

#include <bcrypt.h>

#include "core/rules/PatternVerifier.h"
#include "lockscreen/rules/GridModel.h"

namespace {

bool SystemDerive(const uint8_t* secret, std::size_t secretSize, const uint8_t* salt, std::size_t saltSize,
                  uint32_t iterations, uint8_t* key, std::size_t keySize) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  // The provider is opened for HMAC on each call and closed right after the derivation, whether or
  // not it succeeded.
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                  BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
    return false;
  }
  const NTSTATUS status = BCryptDeriveKeyPBKDF2(
      algorithm, const_cast<PUCHAR>(secret), static_cast<ULONG>(secretSize), const_cast<PUCHAR>(salt),
      static_cast<ULONG>(saltSize), iterations, key, static_cast<ULONG>(keySize), 0);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return BCRYPT_SUCCESS(status);
}

bool SystemRandom(uint8_t* bytes, std::size_t size) {
  return BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

// Built on first use with the system's functions; SetPatternCrypto writes over this same object.
PatternCrypto& Crypto() {
  static PatternCrypto crypto = SystemPatternCrypto();
  return crypto;
}

// The drawn pattern's key for the verifier's salt and cost.
bool DeriveKey(const std::vector<int32_t>& pattern, int dotCount, const PatternVerifier& verifier,
               std::array<uint8_t, kPatternKeyBytes>& key) {
  std::vector<uint8_t> secret = PatternSecret(pattern, dotCount);
  const bool derived = Crypto().Derive(secret.data(), secret.size(), verifier.Salt.data(), verifier.Salt.size(),
                                       verifier.Iterations, key.data(), key.size());
  // Zeroed whether or not the derivation succeeded.
  SecureZeroMemory(secret.data(), secret.size());
  return derived;
}

}  // namespace

PatternCrypto SystemPatternCrypto() {
  PatternCrypto crypto;
  crypto.Derive = SystemDerive;
  crypto.Random = SystemRandom;
  return crypto;
}

PatternCrypto SetPatternCrypto(PatternCrypto crypto) {
  // Copied before the overwrite, so the caller gets back the functions that were in use.
  const PatternCrypto previous = Crypto();
  Crypto() = crypto;
  return previous;
}

bool MakePatternVerifier(const std::vector<int32_t>& pattern, int dotCount, PatternArray& field) {
  PatternVerifier verifier;
  verifier.Iterations = kPatternIterations;
  if (!Crypto().Random(verifier.Salt.data(), verifier.Salt.size())) return false;
  const bool derived = DeriveKey(pattern, dotCount, verifier, verifier.Key);
  if (derived) field = EncodePatternVerifier(verifier);
  // Only the encoded field keeps the key; the local copy is zeroed even when the derivation
  // failed.
  SecureZeroMemory(verifier.Key.data(), verifier.Key.size());
  return derived;
}

bool PatternMatches(const PatternArray& stored, const std::vector<int32_t>& drawn, int dotCount) {
  switch (StoredFormOf(stored)) {
    case StoredPatternForm::Plain:
      return PatternAccepted(stored, drawn, dotCount);
    case StoredPatternForm::Damaged:
      return false;
    case StoredPatternForm::Verifier:
      break;
  }
  PatternVerifier verifier;
  DecodePatternVerifier(stored, verifier);
  std::array<uint8_t, kPatternKeyBytes> key{};
  // The && skips the comparison when the derivation fails, and a failed derivation counts as no
  // match.
  const bool matches = DeriveKey(drawn, dotCount, verifier, key) &&
                       ConstantTimeEqual(key.data(), verifier.Key.data(), key.size());
  SecureZeroMemory(key.data(), key.size());
  return matches;
}

bool ProtectStoredPattern(ConfigRecord& record) {
  // A nonzero first element means the field is not in the plain form: nothing is derived, and the
  // answer is whether it already holds a verifier.
  if (record.Pattern[0] != 0) return StoredFormOf(record.Pattern) == StoredPatternForm::Verifier;
  // GridSize 0, 1 and 2 give sides 3, 4 and 5 (GridSize 1: 16 dots); any other value falls back to
  // a side of 3.
  const int side = record.GridSize <= 2 ? record.GridSize + 3 : 3;
  std::vector<int32_t> dots(record.Pattern.begin(), record.Pattern.end());
  const bool made = MakePatternVerifier(dots, side * side, record.Pattern);
  WipePattern(dots);
  return made;
}

void WipePattern(std::vector<int32_t>& pattern) {
  if (!pattern.empty()) SecureZeroMemory(pattern.data(), pattern.size() * sizeof(pattern[0]));
}

PatternCheck::PatternCheck(const PatternArray& stored, const std::vector<int32_t>& drawn, int dotCount, HWND notify,
                           UINT message)
    : stored_(stored), drawn_(drawn), dotCount_(dotCount) {
  // Started in the body, after the copies are made; the lambda reads only those copies, so the
  // caller's arguments may go away at once.
  thread_ = std::thread([this, notify, message] {
    matches_ = PatternMatches(stored_, drawn_, dotCount_);
    WipePattern(drawn_);
    done_.store(true);
    if (notify) PostMessageW(notify, message, 0, 0);
  });
}

PatternCheck::~PatternCheck() {
  if (thread_.joinable()) thread_.join();
  WipePattern(drawn_);
}

bool PatternCheck::Matches() {
  if (thread_.joinable()) thread_.join();
  return matches_;
}
