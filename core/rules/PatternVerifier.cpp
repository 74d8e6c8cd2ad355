/*
 * Converts between the Pattern field and a PatternVerifier, and gives a pattern check its pieces:
 * the secret bytes the key is derived from, a key comparison and a wipe for key copies. Encoding
 * writes the version, the iteration count and the two lengths, then packs the salt and the key
 * four bytes per element. Decoding accepts a field only when all of those values match and every
 * unused element is 0. StoredFormOf builds on decoding to sort a field into plain, verifier or
 * damaged.
 */
#include "core/rules/PatternVerifier.h"

#include <cstring>

namespace {

constexpr std::size_t kIterationsAt = 1, kSaltLengthAt = 2, kKeyLengthAt = 3, kSaltAt = 4;
// The salt starts at element 4 and takes 16 / 4 = 4 elements, so the key starts at 8. Its 32 bytes
// take 8 elements, so element 16 onward must stay 0.
constexpr std::size_t kKeyAt = kSaltAt + kPatternSaltBytes / 4;
constexpr std::size_t kUnusedFrom = kKeyAt + kPatternKeyBytes / 4;

template <std::size_t N>
void PutBytes(PatternArray& field, std::size_t at, const std::array<uint8_t, N>& bytes) {
  for (std::size_t i = 0; i < N / 4; ++i) {
    const uint32_t word = static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                          static_cast<uint32_t>(bytes[4 * i + 2]) << 16 | static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
    field[at + i] = static_cast<int32_t>(word);
  }
}

template <std::size_t N>
void GetBytes(const PatternArray& field, std::size_t at, std::array<uint8_t, N>& bytes) {
  for (std::size_t i = 0; i < N / 4; ++i) {
    const uint32_t word = static_cast<uint32_t>(field[at + i]);
    for (std::size_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>((word >> (8 * b)) & 0xFF);
  }
}

}  // namespace

StoredPatternForm StoredFormOf(const PatternArray& field) {
  if (field[0] == 0) return StoredPatternForm::Plain;
  // The decoded key only serves the yes/no answer, so this copy is wiped before returning.
  PatternVerifier unused;
  const bool good = DecodePatternVerifier(field, unused);
  WipeBytes(unused.Key.data(), unused.Key.size());
  return good ? StoredPatternForm::Verifier : StoredPatternForm::Damaged;
}

bool DecodePatternVerifier(const PatternArray& field, PatternVerifier& out) {
  if (field[0] != kPatternVerifierVersion) return false;
  // Read unsigned, so a negative element becomes a huge count and fails the range check.
  const uint32_t iterations = static_cast<uint32_t>(field[kIterationsAt]);
  if (iterations < kMinPatternIterations || iterations > kMaxPatternIterations) return false;
  if (field[kSaltLengthAt] != static_cast<int32_t>(kPatternSaltBytes) ||
      field[kKeyLengthAt] != static_cast<int32_t>(kPatternKeyBytes)) {
    return false;
  }
  for (std::size_t i = kUnusedFrom; i < kPatternLength; ++i) {
    if (field[i] != 0) return false;
  }
  out.Iterations = iterations;
  GetBytes(field, kSaltAt, out.Salt);
  GetBytes(field, kKeyAt, out.Key);
  return true;
}

PatternArray EncodePatternVerifier(const PatternVerifier& verifier) {
  PatternArray field{};
  field[0] = kPatternVerifierVersion;
  field[kIterationsAt] = static_cast<int32_t>(verifier.Iterations);
  field[kSaltLengthAt] = static_cast<int32_t>(kPatternSaltBytes);
  field[kKeyLengthAt] = static_cast<int32_t>(kPatternKeyBytes);
  PutBytes(field, kSaltAt, verifier.Salt);
  PutBytes(field, kKeyAt, verifier.Key);
  return field;
}

std::vector<uint8_t> PatternSecret(const std::vector<int32_t>& pattern, int dotCount) {
  std::vector<uint8_t> secret;
  secret.reserve(kPatternLength + 1);
  secret.push_back(static_cast<uint8_t>(dotCount));
  // Example: dotCount 9 and pattern {_, 3, 5, 7, 0} give the secret bytes {9, 3, 5, 7}. Element 0
  // is never read, and the loop also stops at the vector's end.
  for (int i = 1; i <= dotCount && static_cast<std::size_t>(i) < pattern.size(); ++i) {
    const int32_t dot = pattern[static_cast<std::size_t>(i)];
    if (dot != 0) secret.push_back(static_cast<uint8_t>(dot));
  }
  return secret;
}

bool ConstantTimeEqual(const uint8_t* a, const uint8_t* b, std::size_t size) {
  uint8_t difference = 0;
  for (std::size_t i = 0; i < size; ++i) difference = static_cast<uint8_t>(difference | (a[i] ^ b[i]));
  return difference == 0;
}

void WipeBytes(void* data, std::size_t size) {
  volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}
