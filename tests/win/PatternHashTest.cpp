// The stored pattern's verifier with the system's PBKDF2-HMAC-SHA-256
// (bcrypt.dll): the derivation against published test vectors, a verifier
// that opens for its own pattern only, and the checks on a thread of their
// own. Every other Windows test runs with a fast stand-in for the derivation
// (installed here for the whole program): the full cost is spent only where
// the system's call is what is tested.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/PatternHash.h"
#include "core/rules/PatternVerifier.h"
#include "lockscreen/rules/GridModel.h"

namespace {

// A keyed mix of the secret, the salt and the count: different inputs give
// different keys, at no cost. Never stored outside a test's files.
bool FastDerive(const uint8_t* secret, std::size_t secretSize, const uint8_t* salt, std::size_t saltSize,
                uint32_t iterations, uint8_t* key, std::size_t keySize) {
  uint64_t h = 1469598103934665603ull ^ iterations;
  auto mix = [&h](const uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    h = (h ^ n) * 1099511628211ull;
  };
  mix(secret, secretSize);
  mix(salt, saltSize);
  for (std::size_t i = 0; i < keySize; ++i) {
    h = (h ^ i) * 1099511628211ull;
    key[i] = static_cast<uint8_t>(h >> 56);
  }
  return true;
}

class FastPatternCrypto : public ::testing::Environment {
 public:
  void SetUp() override {
    PatternCrypto fast = SystemPatternCrypto();
    fast.Derive = FastDerive;
    SetPatternCrypto(fast);
  }
};
[[maybe_unused]] ::testing::Environment* const fastCrypto = ::testing::AddGlobalTestEnvironment(new FastPatternCrypto);

// The system's derivation for one test.
class SystemCrypto {
 public:
  SystemCrypto() : previous_(SetPatternCrypto(SystemPatternCrypto())) {}
  ~SystemCrypto() { SetPatternCrypto(previous_); }

 private:
  PatternCrypto previous_;
};

std::vector<uint8_t> Hex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::vector<int32_t> Drawn(int dotCount, std::vector<int32_t> dots) {
  std::vector<int32_t> p(static_cast<std::size_t>(dotCount) + 1, 0);
  for (std::size_t i = 0; i < dots.size(); ++i) p[i + 1] = dots[i];
  return p;
}

}  // namespace

// RFC 7914 section 11 (PBKDF2-HMAC-SHA256), and RFC 7914's 80,000-iteration one.
TEST(PatternHash, SystemDerivationMatchesPublishedVectors) {
  const struct {
    const char* password;
    const char* salt;
    uint32_t iterations;
    const char* key;
  } cases[] = {
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
  };
  const PatternCrypto system = SystemPatternCrypto();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    const std::vector<uint8_t> expected = Hex(c.key);
    std::vector<uint8_t> key(expected.size(), 0);
    ASSERT_TRUE(system.Derive(reinterpret_cast<const uint8_t*>(c.password), std::strlen(c.password),
                              reinterpret_cast<const uint8_t*>(c.salt), std::strlen(c.salt), c.iterations, key.data(),
                              key.size()));
    EXPECT_EQ(key, expected);
  }
  // Two salts from the generator are not the same.
  uint8_t a[16] = {}, b[16] = {};
  ASSERT_TRUE(system.Random(a, sizeof(a)));
  ASSERT_TRUE(system.Random(b, sizeof(b)));
  EXPECT_NE(std::memcmp(a, b, sizeof(a)), 0);
}

TEST(PatternHash, VerifierOpensForItsOwnPatternOnly) {
  SystemCrypto system;
  const std::vector<int32_t> own = Drawn(9, {7, 4, 1, 5});
  PatternArray field{};
  ASSERT_TRUE(MakePatternVerifier(own, 9, field));
  PatternVerifier verifier;
  ASSERT_TRUE(DecodePatternVerifier(field, verifier));
  EXPECT_EQ(verifier.Iterations, 600000u);
  // No trace of the dots in the field.
  for (std::size_t i = 1; i <= 4; ++i) EXPECT_NE(field[i], own[i]) << i;

  const struct {
    const char* name;
    int dotCount;
    std::vector<int32_t> dots;
    bool opens;
  } cases[] = {
      {"its own pattern", 9, {7, 4, 1, 5}, true},
      {"the same dots on 4 x 4", 16, {7, 4, 1, 5}, false},
      {"one dot more", 9, {7, 4, 1, 5, 9}, false},
      {"one dot less", 9, {7, 4, 1}, false},
      {"reversed", 9, {5, 1, 4, 7}, false},
      {"nothing drawn", 9, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PatternMatches(field, Drawn(c.dotCount, c.dots), c.dotCount), c.opens);
  }
  // A second verifier of the same pattern has another salt and key.
  PatternArray again{};
  ASSERT_TRUE(MakePatternVerifier(own, 9, again));
  EXPECT_NE(again, field);
}

TEST(PatternHash, PlainAndDamagedFields) {
  PatternArray plain{};
  plain[1] = 1;
  plain[2] = 2;
  plain[3] = 3;
  EXPECT_TRUE(PatternMatches(plain, Drawn(9, {1, 2, 3}), 9));
  EXPECT_FALSE(PatternMatches(plain, Drawn(9, {3, 2, 1}), 9));
  PatternArray damaged = plain;
  damaged[0] = 9;
  EXPECT_FALSE(PatternMatches(damaged, Drawn(9, {1, 2, 3}), 9));

  // The record's plain pattern becomes its verifier on the record's grid.
  ConfigRecord record;
  record.GridSize = 1;
  record.Pattern = plain;
  ASSERT_TRUE(ProtectStoredPattern(record));
  EXPECT_EQ(StoredFormOf(record.Pattern), StoredPatternForm::Verifier);
  EXPECT_TRUE(PatternMatches(record.Pattern, Drawn(16, {1, 2, 3}), 16));
  EXPECT_FALSE(PatternMatches(record.Pattern, Drawn(9, {1, 2, 3}), 9));
  const PatternArray protectedOnce = record.Pattern;
  ASSERT_TRUE(ProtectStoredPattern(record));  // a verifier stays as it is
  EXPECT_EQ(record.Pattern, protectedOnce);
  record.Pattern = damaged;
  EXPECT_FALSE(ProtectStoredPattern(record));
  EXPECT_EQ(record.Pattern, damaged);
}

TEST(PatternHash, CheckRunsOnAThreadOfItsOwnAndReportsWhenDone) {
  PatternArray field{};
  ASSERT_TRUE(MakePatternVerifier(Drawn(9, {1, 2, 3, 6}), 9, field));
  for (bool right : {true, false}) {
    SCOPED_TRACE(right);
    const UINT kDone = WM_APP + 7;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, kDone, kDone, PM_REMOVE)) {
    }
    PatternCheck check(field, Drawn(9, right ? std::vector<int32_t>{1, 2, 3, 6} : std::vector<int32_t>{1, 2, 3}), 9,
                       nullptr, 0);
    EXPECT_EQ(check.Matches(), right);
    EXPECT_TRUE(check.Done());
  }
  // Posted to a window when done.
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  {
    PatternCheck check(field, Drawn(9, {1, 2, 3, 6}), 9, window, WM_APP + 8);
    MSG msg{};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool posted = false;
    while (!posted && std::chrono::steady_clock::now() < until) {
      if (PeekMessageW(&msg, window, WM_APP + 8, WM_APP + 8, PM_REMOVE)) {
        posted = true;
      } else {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_POSTMESSAGE);
      }
    }
    EXPECT_TRUE(posted);
    EXPECT_TRUE(check.Done());
    EXPECT_TRUE(check.Matches());
  }
  DestroyWindow(window);
}
