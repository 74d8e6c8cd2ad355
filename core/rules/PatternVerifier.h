#pragma once
// The stored form of the unlock pattern: the record's Pattern field (37
// little-endian 32-bit elements, 148 bytes) holds either
//
//   the plain form (element 0 is 0), which older versions wrote: elements
//   1.. hold the dot numbers. It is only read, and taken over at the first
//   load (the file is saved again with a verifier);
//
//   a verifier (element 0 is the format version):
//     element  0       format version (1)
//     element  1       iteration count (kMinPatternIterations..kMaxPatternIterations)
//     element  2       salt length in bytes (16)
//     element  3       key length in bytes (32)
//     elements 4..7    the salt, four bytes in each element, first byte lowest
//     elements 8..15   the key, the same way
//     elements 16..36  0
//   The key is PBKDF2-HMAC-SHA-256 of the pattern's secret (PatternSecret)
//   with the salt and the iteration count. Anything else with a non-zero
//   element 0 is damaged.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/rules/ConfigRecord.h"

constexpr int32_t kPatternVerifierVersion = 1;
// The cost a new verifier gets, and the least a stored one may have.
constexpr uint32_t kPatternIterations = 600000;
constexpr uint32_t kMinPatternIterations = kPatternIterations;
// More would keep the lock checking for minutes: no version writes it.
constexpr uint32_t kMaxPatternIterations = 20000000;
constexpr std::size_t kPatternSaltBytes = 16;
constexpr std::size_t kPatternKeyBytes = 32;

struct PatternVerifier {
  uint32_t Iterations = kPatternIterations;
  std::array<uint8_t, kPatternSaltBytes> Salt{};
  std::array<uint8_t, kPatternKeyBytes> Key{};
};

enum class StoredPatternForm { Plain, Verifier, Damaged };

// Which form the field holds; a verifier that does not read back whole
// (DecodePatternVerifier) is Damaged. A plain field is not judged here
// (StoredPatternUsable).
StoredPatternForm StoredFormOf(const PatternArray& field);

// The verifier in the field, or false when the field is plain or damaged:
// another version, an iteration count out of range, a salt or key of another
// length, or anything in the unused elements.
bool DecodePatternVerifier(const PatternArray& field, PatternVerifier& out);

// The field holding the verifier.
PatternArray EncodePatternVerifier(const PatternVerifier& verifier);

// What the key is derived from: the number of dots of the grid, then each
// dot of the pattern (elements 1..dotCount that are not 0), one byte each.
// The same dots on another grid give another secret.
std::vector<uint8_t> PatternSecret(const std::vector<int32_t>& pattern, int dotCount);

// Compares all `size` bytes whatever they hold, so the time taken tells
// nothing about where two keys differ.
bool ConstantTimeEqual(const uint8_t* a, const uint8_t* b, std::size_t size);

// Overwrites the bytes with zeros in a way the compiler does not leave out.
void WipeBytes(void* data, std::size_t size);
