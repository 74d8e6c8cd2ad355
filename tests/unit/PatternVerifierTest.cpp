// The verifier form of the stored pattern: its layout in the Pattern field,
// every damage refused, the secret the key is derived from, and the record
// around it untouched.
#include "core/rules/PatternVerifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/rules/ConfigRecord.h"
#include "lockscreen/rules/GridModel.h"

namespace {

// The salt runs upward from 0xA0 and the key downward from 0xF0, so every word can be checked:
// field[4] is salt bytes A0 A1 A2 A3 read lowest first. 600000 is also the smallest iteration
// count the decoder accepts.
PatternVerifier Sample() {
  PatternVerifier v;
  v.Iterations = 600000;
  for (std::size_t i = 0; i < v.Salt.size(); ++i) v.Salt[i] = static_cast<uint8_t>(0xA0 + i);
  for (std::size_t i = 0; i < v.Key.size(); ++i) v.Key[i] = static_cast<uint8_t>(0xF0 - i);
  return v;
}

std::vector<int32_t> Drawn(int dotCount, std::vector<int32_t> dots) {
  std::vector<int32_t> p(std::max(static_cast<std::size_t>(dotCount), dots.size()) + 1, 0);
  for (std::size_t i = 0; i < dots.size(); ++i) p[i + 1] = dots[i];
  return p;
}

// Converts by casting each character, so only text whose characters fit in one byte comes back
// unchanged.
AnsiCodec Latin1() {
  return {[](const std::wstring& w) { return std::string(w.begin(), w.end()); },
          [](const std::string& s) { return std::wstring(s.begin(), s.end()); }};
}

}  // namespace

TEST(PatternVerifier, LayoutOfTheFieldAndRoundTrip) {
  const PatternVerifier v = Sample();
  const PatternArray field = EncodePatternVerifier(v);
  EXPECT_EQ(field[0], 1);       // version: marks the new form
  EXPECT_EQ(field[1], 600000);  // iterations
  EXPECT_EQ(field[2], 16);      // salt length
  EXPECT_EQ(field[3], 32);      // key length
  EXPECT_EQ(static_cast<uint32_t>(field[4]), 0xA3A2A1A0u);   // salt, first byte lowest
  EXPECT_EQ(static_cast<uint32_t>(field[8]), 0xEDEEEFF0u);   // key
  EXPECT_EQ(static_cast<uint32_t>(field[15]), 0xD1D2D3D4u);  // the key's last four bytes
  // Four header words, 16 salt bytes in 4 words and 32 key bytes in 8 words fill elements 0 to 15;
  // the rest must be zero. Key byte 28 is 0xF0 - 28 = 0xD4, so field[15] reads 0xD1D2D3D4.
  for (std::size_t i = 16; i < kPatternLength; ++i) EXPECT_EQ(field[i], 0) << i;

  PatternVerifier back;
  ASSERT_TRUE(DecodePatternVerifier(field, back));
  EXPECT_EQ(back.Iterations, v.Iterations);
  EXPECT_EQ(back.Salt, v.Salt);
  EXPECT_EQ(back.Key, v.Key);
  EXPECT_EQ(StoredFormOf(field), StoredPatternForm::Verifier);
  // The verifier form does not depend on grid size, so it is usable on 3 x 3 and 5 x 5 alike.
  EXPECT_TRUE(StoredPatternUsable(field, 9));
  EXPECT_TRUE(StoredPatternUsable(field, 25));
}

TEST(PatternVerifier, EveryDamageIsRefused) {
  const struct {
    const char* name;
    std::function<void(PatternArray&)> damage;
  } cases[] = {
      {"another version", [](PatternArray& f) { f[0] = 2; }},
      {"negative version", [](PatternArray& f) { f[0] = -1; }},
      {"no iterations", [](PatternArray& f) { f[1] = 0; }},
      {"fewer iterations than any version wrote", [](PatternArray& f) { f[1] = 599999; }},
      {"more iterations than can be checked", [](PatternArray& f) { f[1] = 20000001; }},
      {"iterations read as negative", [](PatternArray& f) { f[1] = -600000; }},
      {"short salt", [](PatternArray& f) { f[2] = 8; }},
      {"no salt", [](PatternArray& f) { f[2] = 0; }},
      {"long salt", [](PatternArray& f) { f[2] = 32; }},
      {"short key", [](PatternArray& f) { f[3] = 16; }},
      {"long key", [](PatternArray& f) { f[3] = 64; }},
      {"something after the key", [](PatternArray& f) { f[16] = 7; }},
      {"something in the last element", [](PatternArray& f) { f[36] = 1; }},
  };
  // Each case damages one element of a fresh encoding. Each damage must read as Damaged, never as
  // Plain, so a broken verifier is never taken for a plain dot list.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PatternArray field = EncodePatternVerifier(Sample());
    c.damage(field);
    PatternVerifier out;
    EXPECT_FALSE(DecodePatternVerifier(field, out));
    EXPECT_EQ(StoredFormOf(field), StoredPatternForm::Damaged);
    EXPECT_FALSE(StoredPatternUsable(field, 9));
  }
  // The bounds themselves are good.
  for (int32_t iterations : {600000, 20000000}) {
    PatternArray field = EncodePatternVerifier(Sample());
    field[1] = iterations;
    PatternVerifier out;
    EXPECT_TRUE(DecodePatternVerifier(field, out)) << iterations;
  }
}

// With element 0 at zero the field is a plain dot list, so it decodes as no verifier.
TEST(PatternVerifier, PlainFieldIsNoVerifier) {
  PatternArray plain{};
  plain[1] = 7;
  plain[2] = 4;
  PatternVerifier out;
  EXPECT_FALSE(DecodePatternVerifier(plain, out));
  EXPECT_EQ(StoredFormOf(plain), StoredPatternForm::Plain);
}

// The record encodes to 566 bytes in both forms. Only the kPatternLength four-byte elements
// starting at ConfigOffset::Pattern may differ, so every other byte, the signature included, must
// match the plain encoding.
TEST(PatternVerifier, TheFileKeepsItsSizeSignatureAndEveryOtherField) {
  ConfigRecord r;
  ApplyDefaultValues(r);
  SetDefaultPattern(r);
  r.AutoLockSeconds = 1234;
  r.LockKeyboard = 1;
  r.Signature = kConfigSignature;
  const auto plain = EncodeConfig(r, Latin1());
  r.Pattern = EncodePatternVerifier(Sample());
  const auto verifier = EncodeConfig(r, Latin1());
  ASSERT_EQ(verifier.size(), 566u);
  for (std::size_t i = 0; i < verifier.size(); ++i) {
    if (i >= ConfigOffset::Pattern && i < ConfigOffset::Pattern + 4 * kPatternLength) continue;
    EXPECT_EQ(verifier[i], plain[i]) << "byte " << i;
  }
  const ConfigRecord back = DecodeConfig(std::vector<uint8_t>(verifier.begin(), verifier.end()), Latin1());
  EXPECT_EQ(back.Signature, kConfigSignature);
  EXPECT_EQ(back.Pattern, r.Pattern);
  EXPECT_TRUE(StoredPatternUsable(back.Pattern, 9));
}

// The secret is the grid's dot count as a first byte, then the dots in order. Only elements 1 to
// dotCount are read and zeros are skipped, so 9 with {7, 4, 1, 5} gives {9, 7, 4, 1, 5}. The same
// dots on 16 dots differ only in that first byte.
TEST(PatternSecret, GridAndDotsInOrder) {
  const struct {
    const char* name;
    int dotCount;
    std::vector<int32_t> dots;
    std::vector<uint8_t> secret;
  } cases[] = {
      {"3 x 3", 9, {7, 4, 1, 5}, {9, 7, 4, 1, 5}},
      {"the same dots on 4 x 4", 16, {7, 4, 1, 5}, {16, 7, 4, 1, 5}},
      {"5 x 5", 25, {25, 19, 13, 7}, {25, 25, 19, 13, 7}},
      {"zeros between dots are skipped", 9, {1, 0, 2, 0, 3}, {9, 1, 2, 3}},
      {"past the grid is not read", 9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {9, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"nothing drawn", 9, {}, {9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PatternSecret(Drawn(c.dotCount, c.dots), c.dotCount), c.secret);
  }
  // The array may be shorter than the grid (element 0 only, or nothing at all).
  EXPECT_EQ(PatternSecret(std::vector<int32_t>{0}, 9), std::vector<uint8_t>{9});
  EXPECT_EQ(PatternSecret(std::vector<int32_t>{}, 9), std::vector<uint8_t>{9});
}

TEST(ConstantTimeEqual, EveryByteCounts) {
  const uint8_t a[4] = {1, 2, 3, 4};
  // The top bit of one byte is flipped at each position in turn, so a difference in any position
  // must be caught. A length of 0 compares equal.
  for (std::size_t i = 0; i < 4; ++i) {
    uint8_t b[4] = {1, 2, 3, 4};
    EXPECT_TRUE(ConstantTimeEqual(a, b, 4));
    b[i] ^= 0x80;
    EXPECT_FALSE(ConstantTimeEqual(a, b, 4)) << i;
  }
  EXPECT_TRUE(ConstantTimeEqual(a, a, 0));
  uint8_t wiped[3] = {9, 9, 9};
  WipeBytes(wiped, sizeof(wiped));
  EXPECT_EQ(wiped[0] | wiped[1] | wiped[2], 0);
}
