// The reader of the stored pattern's verifier form. Input: the 148 bytes of a
// Pattern field (shorter inputs read as if the rest were 0).
// Properties:
// - a field is plain exactly when element 0 is 0; otherwise it is a verifier
//   or damaged, and StoredPatternUsable agrees with that;
// - a verifier that reads back has its version, an iteration count in range
//   and nothing after its key, and encodes to the very same field;
// - PatternSecret of the field's elements never grows past the grid plus one
//   byte and starts with the grid's dot count.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/rules/ConfigRecord.h"
#include "core/rules/PatternVerifier.h"
#include "lockscreen/rules/GridModel.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  PatternArray field{};
  for (int32_t& element : field) element = in.Take<int32_t>();

  const StoredPatternForm form = StoredFormOf(field);
  FUZZ_CHECK((form == StoredPatternForm::Plain) == (field[0] == 0));
  PatternVerifier verifier;
  const bool read = DecodePatternVerifier(field, verifier);
  FUZZ_CHECK(read == (form == StoredPatternForm::Verifier));
  if (form != StoredPatternForm::Plain) {
    for (int dotCount : {9, 16, 25}) FUZZ_CHECK(StoredPatternUsable(field, dotCount) == read);
  }
  if (read) {
    FUZZ_CHECK(field[0] == kPatternVerifierVersion);
    FUZZ_CHECK(verifier.Iterations >= kMinPatternIterations && verifier.Iterations <= kMaxPatternIterations);
    FUZZ_CHECK(EncodePatternVerifier(verifier) == field);
  }

  for (int dotCount : {9, 16, 25}) {
    const std::vector<int32_t> dots(field.begin(), field.end());
    const std::vector<uint8_t> secret = PatternSecret(dots, dotCount);
    FUZZ_CHECK(!secret.empty() && secret[0] == dotCount);
    FUZZ_CHECK(secret.size() <= static_cast<std::size_t>(dotCount) + 1);
  }
  return 0;
}
