// The 566-byte configuration record: byte layout, texts in the Chinese code
// page (through iconv, as Windows' code page 936 would convert them), cuts,
// damage and defaults.
#include "core/rules/ConfigRecord.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/rules/TextRules.h"
#include "lockscreen/rules/GridModel.h"

namespace {

// Converts a byte buffer between two iconv encodings and returns the converted bytes. The output
// buffer holds four bytes per input byte plus 16 and is then shrunk to what was written. When
// iconv reports an error, one input byte is dropped and conversion resumes, so input that cannot
// be converted vanishes instead of ending the call.
std::string Convert(const char* to, const char* from, const char* data, std::size_t size) {
  iconv_t cd = iconv_open(to, from);
  // iconv_open signals failure with (iconv_t)-1; throwing here makes a missing code page fail the
  // test at once.
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string out(size * 4 + 16, '\0');
  char* in = const_cast<char*>(data);
  std::size_t inLeft = size;
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
      // Skip what cannot be converted, as a replacement would.
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// Code page 936 <-> program text.
AnsiCodec Cp936() {
  // Wraps the conversion in both directions as an AnsiCodec, so EncodeConfig and DecodeConfig see
  // the Chinese code page. Wide text goes in as the platform's wchar_t bytes, and the result of
  // the reverse conversion is read back as whole wchar_t units.
  AnsiCodec codec;
  codec.ToAnsi = [](const std::wstring& text) {
    return Convert("CP936", "WCHAR_T", reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  };
  codec.FromAnsi = [](const std::string& bytes) {
    const std::string wide = Convert("WCHAR_T", "CP936", bytes.data(), bytes.size());
    return std::wstring(reinterpret_cast<const wchar_t*>(wide.data()), wide.size() / sizeof(wchar_t));
  };
  return codec;
}

// Eight characters that take two bytes each in code page 936, giving 16 bytes on disk.
const std::wstring kWord = L"请别碰我的电脑！";

std::vector<uint8_t> Bytes(const std::array<uint8_t, kConfigFileSize>& a) { return {a.begin(), a.end()}; }

std::string Slice(const std::array<uint8_t, kConfigFileSize>& a, std::size_t offset, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(a.data() + offset), size);
}

// Pads with blanks to the field's byte size, which is how the tests expect short texts to be
// filled.
std::string Padded(std::string bytes, std::size_t size) {
  bytes.resize(size, ' ');
  return bytes;
}

// Gives fields values whose bytes are easy to spot in the layout test. 0x01020304 shows the
// little-endian order 04 03 02 01, -2 shows as FE FF FF FF, and grid size 2 selects the 5 x 5
// default pattern, whose 13th dot is 5.
ConfigRecord Sample() {
  ConfigRecord r;
  r.GridSize = 2;
  r.GridReserved = 0xAB;
  r.AutoHideSeconds = 0x01020304;
  r.AutoLockSeconds = -2;
  r.MonitorOffSeconds = 300;
  r.AlertThreshold = 6;
  r.AlertMode = 4;
  r.StartupLock = -1;
  SetDefaultPattern(r);
  r.BackgroundImage = FixedText(L"C:\\图片\\背景.jpg", kBackgroundImageLength);
  r.LockKeyboard = 1;
  r.AlertWord = FixedText(kWord, kAlertWordLength);
  r.Effects = 0x0102;
  r.DisconnectNetwork = -1;
  r.Signature = kConfigSignature;
  return r;
}

TEST(ConfigRecord, CodecSeesTheChineseCodePage) {
  const AnsiCodec codec = Cp936();
  const std::string bytes = codec.ToAnsi(kWord);
  // Sixteen bytes confirm two bytes per character; the first pair is then checked against the code
  // page's bytes for the first character.
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xC7);  // 请 = C7 EB
  EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xEB);
  EXPECT_EQ(codec.FromAnsi(bytes), kWord);
}

// Each offset follows from the sizes of the fields before it. One byte each for the two grid
// fields, then four bytes per 32-bit value from offset 2 and two for StartupLock. Then 37
// four-byte pattern elements from 24 to 171 and 256 image bytes to 427. Then two keyboard bytes,
// 128 word bytes to 557, and two, two and four bytes ending at 566.
TEST(ConfigRecord, EveryFieldLiesAtItsOffset) {
  const AnsiCodec codec = Cp936();
  const auto bytes = EncodeConfig(Sample(), codec);
  ASSERT_EQ(bytes.size(), 566u);
  const struct {
    const char* field;
    std::size_t offset;
    std::string expected;
  } cases[] = {
      {"GridSize", 0, "\x02"},
      {"GridReserved", 1, "\xAB"},
      {"AutoHideSeconds", 2, std::string("\x04\x03\x02\x01", 4)},
      {"AutoLockSeconds", 6, "\xFE\xFF\xFF\xFF"},
      {"MonitorOffSeconds", 10, std::string("\x2C\x01\x00\x00", 4)},
      {"AlertThreshold", 14, std::string("\x06\x00\x00\x00", 4)},
      {"AlertMode", 18, std::string("\x04\x00\x00\x00", 4)},
      {"StartupLock", 22, "\xFF\xFF"},
      {"Pattern[0]", 24, std::string(4, '\0')},
      {"Pattern[1]", 28, std::string("\x15\x00\x00\x00", 4)},  // 21
      {"Pattern[13]", 76, std::string("\x05\x00\x00\x00", 4)},
      {"Pattern[14]", 80, std::string(4, '\0')},
      {"Pattern[36]", 168, std::string(4, '\0')},
      {"BackgroundImage", 172, Padded(codec.ToAnsi(L"C:\\图片\\背景.jpg"), 256)},
      {"LockKeyboard", 428, std::string("\x01\x00", 2)},
      {"AlertWord", 430, Padded(codec.ToAnsi(kWord), 128)},
      {"Effects", 558, "\x02\x01"},
      {"DisconnectNetwork", 560, "\xFF\xFF"},
      {"Signature", 562, std::string("\x21\x4E\x00\x00", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(Slice(bytes, c.offset, c.expected.size()), c.expected);
  }
  // The signature is the record's last four bytes, so nothing follows it.
  EXPECT_EQ(ConfigOffset::Signature + 4, kConfigFileSize);
}

// Decoding the encoded sample must return every field unchanged. Encoding that result again must
// reproduce every byte, which also checks that decoded texts pad back to the same field bytes.
TEST(ConfigRecord, RoundTripKeepsEveryFieldAndByte) {
  const AnsiCodec codec = Cp936();
  const ConfigRecord in = Sample();
  const auto bytes = EncodeConfig(in, codec);
  const ConfigRecord out = DecodeConfig(Bytes(bytes), codec);

  EXPECT_EQ(out.GridSize, in.GridSize);
  EXPECT_EQ(out.GridReserved, in.GridReserved);
  EXPECT_EQ(out.AutoHideSeconds, in.AutoHideSeconds);
  EXPECT_EQ(out.AutoLockSeconds, in.AutoLockSeconds);
  EXPECT_EQ(out.MonitorOffSeconds, in.MonitorOffSeconds);
  EXPECT_EQ(out.AlertThreshold, in.AlertThreshold);
  EXPECT_EQ(out.AlertMode, in.AlertMode);
  EXPECT_EQ(out.StartupLock, in.StartupLock);
  EXPECT_EQ(out.Pattern, in.Pattern);
  EXPECT_EQ(out.BackgroundImage, in.BackgroundImage);
  EXPECT_EQ(out.LockKeyboard, in.LockKeyboard);
  EXPECT_EQ(out.Effects, in.Effects);
  EXPECT_EQ(out.DisconnectNetwork, in.DisconnectNetwork);
  EXPECT_EQ(out.Signature, kConfigSignature);
  // 8 characters stored in 16 bytes come back as 8 characters and 120 blanks.
  EXPECT_EQ(out.AlertWord.size(), kAlertWordLength);
  EXPECT_EQ(out.AlertWord, FixedText(kWord, kAlertWordLength));
  EXPECT_EQ(TrimNull(out.AlertWord), kWord);

  EXPECT_EQ(EncodeConfig(out, codec), bytes);
}

// A text longer than its field is cut after the last whole character that fits. Where a
// double-byte character would cross the end, the one byte left over becomes a blank. For example,
// a followed by 200 characters of 中 in the 256-byte image field takes 1 + 127 × 2 = 255 bytes plus
// one blank.
TEST(ConfigRecord, TextsAreCutToTheirBytesNeverInsideACharacter) {
  const AnsiCodec codec = Cp936();
  const std::wstring han(200, L'中');
  const struct {
    const char* name;
    std::wstring image, word;
    std::string imageBytes, wordBytes;
  } cases[] = {
      {"300 single-byte characters", std::wstring(300, L'x'), std::wstring(129, L'y'), std::string(256, 'x'),
       std::string(128, 'y')},
      {"exactly full", std::wstring(256, L'x'), std::wstring(64, L'中'), std::string(256, 'x'),
       codec.ToAnsi(std::wstring(64, L'中'))},
      // One byte is left for a double-byte character: it is padded instead.
      {"odd byte left", L"a" + han, L"b" + han, "a" + codec.ToAnsi(std::wstring(127, L'中')) + " ",
       "b" + codec.ToAnsi(std::wstring(63, L'中')) + " "},
      {"empty", L"", L"", std::string(256, ' '), std::string(128, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigRecord r;
    r.BackgroundImage = c.image;
    r.AlertWord = c.word;
    const auto bytes = EncodeConfig(r, codec);
    EXPECT_EQ(Slice(bytes, ConfigOffset::BackgroundImage, 256), c.imageBytes);
    EXPECT_EQ(Slice(bytes, ConfigOffset::AlertWord, 128), c.wordBytes);
    EXPECT_EQ(bytes[ConfigOffset::LockKeyboard], 0);  // nothing spilled into the next field
    EXPECT_EQ(bytes[ConfigOffset::Effects], 0);

    const ConfigRecord back = DecodeConfig(Bytes(bytes), codec);
    EXPECT_EQ(back.BackgroundImage.size(), kBackgroundImageLength);
    EXPECT_EQ(back.AlertWord.size(), kAlertWordLength);
  }
}

TEST(ConfigRecord, ShortAndLongInputs) {
  const AnsiCodec codec = Cp936();
  const auto good = Bytes(EncodeConfig(Sample(), codec));

  // Missing bytes read as 0: the signature does not match.
  std::vector<uint8_t> cut(good.begin(), good.begin() + 300);
  const ConfigRecord shortRecord = DecodeConfig(cut, codec);
  EXPECT_NE(shortRecord.Signature, kConfigSignature);
  EXPECT_EQ(shortRecord.AutoHideSeconds, 0x01020304);  // what was there is read
  EXPECT_EQ(shortRecord.LockKeyboard, 0);
  EXPECT_EQ(DecodeConfig({}, codec).Signature, 0);

  // Bytes after the record are ignored.
  std::vector<uint8_t> longer = good;
  longer.insert(longer.end(), 100, 0x77);
  // Encoding both decoded records compares all 566 bytes, so any effect of the trailing 0x77 bytes
  // would show.
  EXPECT_EQ(EncodeConfig(DecodeConfig(longer, codec), codec), EncodeConfig(DecodeConfig(good, codec), codec));

  // Each damaged signature byte is noticed.
  for (std::size_t at = ConfigOffset::Signature; at < kConfigFileSize; ++at) {
    SCOPED_TRACE(at);
    std::vector<uint8_t> damaged = good;
    // Flipping the lowest bit of one signature byte at a time covers each of its four bytes
    // separately.
    damaged[at] ^= 0x01;
    EXPECT_NE(DecodeConfig(damaged, codec).Signature, kConfigSignature);
  }
}

// The test expects ApplyDefaultValues to reset the timing, grid and alarm fields and the effects.
// The alert word, keyboard lock, network setting, background picture, reserved byte and signature
// keep the sample's values.
TEST(ConfigRecord, DefaultsLeaveKeyboardNetworkAndPictureAlone) {
  ConfigRecord r = Sample();
  r.GridReserved = 9;
  ApplyDefaultValues(r);
  EXPECT_EQ(r.GridSize, 0);
  EXPECT_EQ(r.AutoHideSeconds, 60);
  EXPECT_EQ(r.AutoLockSeconds, 180);
  EXPECT_EQ(r.MonitorOffSeconds, 300);
  EXPECT_EQ(r.AlertThreshold, 3);
  EXPECT_EQ(r.AlertMode, 1);
  EXPECT_EQ(r.StartupLock, 0);
  EXPECT_EQ(r.AlertWord, FixedText(kWord, kAlertWordLength));
  EXPECT_EQ(r.Effects, 1);
  EXPECT_EQ(r.LockKeyboard, 1);
  EXPECT_EQ(r.DisconnectNetwork, -1);
  EXPECT_EQ(TrimNull(r.BackgroundImage), L"C:\\图片\\背景.jpg");
  EXPECT_EQ(r.GridReserved, 9);
  EXPECT_EQ(r.Signature, kConfigSignature);  // only saving sets it
}

}  // namespace

// A record read from a file keeps every value the settings can store and has
// each one they cannot replaced (the alarm's fields aside).
TEST(ConfigRecord, ValuesOutsideWhatTheSettingsStoreAreBroughtBack) {
  // Each case damages one field of an otherwise valid record and checks the value that field must
  // come back to. The network setting, which the defaults leave alone, goes to 1.
  struct Case {
    const char* label;
    std::function<void(ConfigRecord&)> damage;
    std::function<bool(const ConfigRecord&)> expected;
  };
  const Case cases[] = {
      {"grid 3", [](ConfigRecord& r) { r.GridSize = 3; }, [](const ConfigRecord& r) { return r.GridSize == 0; }},
      {"grid 255", [](ConfigRecord& r) { r.GridSize = 255; }, [](const ConfigRecord& r) { return r.GridSize == 0; }},
      {"auto-hide -1", [](ConfigRecord& r) { r.AutoHideSeconds = -1; },
       [](const ConfigRecord& r) { return r.AutoHideSeconds == 60; }},
      {"auto-lock over 5 h", [](ConfigRecord& r) { r.AutoLockSeconds = 18001; },
       [](const ConfigRecord& r) { return r.AutoLockSeconds == 180; }},
      {"monitor off min int", [](ConfigRecord& r) { r.MonitorOffSeconds = INT32_MIN; },
       [](const ConfigRecord& r) { return r.MonitorOffSeconds == 300; }},
      {"keyboard lock 7", [](ConfigRecord& r) { r.LockKeyboard = 7; },
       [](const ConfigRecord& r) { return r.LockKeyboard == 1; }},
      {"effects -1", [](ConfigRecord& r) { r.Effects = -1; }, [](const ConfigRecord& r) { return r.Effects == 1; }},
      {"hang-up 2", [](ConfigRecord& r) { r.DisconnectNetwork = 2; },
       [](const ConfigRecord& r) { return r.DisconnectNetwork == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The base record holds the defaults plus a non-default alarm and the default pattern. That
    // lets the checks tell a single clamped field from a reset of the whole record.
    ConfigRecord r;
    ApplyDefaultValues(r);
    r.AlertMode = 2;
    r.AlertThreshold = 5;
    SetDefaultPattern(r);
    const PatternArray pattern = r.Pattern;
    c.damage(r);
    // ClampConfigValues returns the number of fields it changed. Here that is one, and zero on a
    // second pass, so clamping twice changes nothing more.
    EXPECT_EQ(ClampConfigValues(r), 1);
    EXPECT_TRUE(c.expected(r));
    EXPECT_EQ(r.Pattern, pattern) << "the pattern is not an option";
    EXPECT_EQ(ClampConfigValues(r), 0) << "a second pass changes more";
  }
}

// The alarm's fields stay as read where the settings cannot store them: the
// first alert turns a mode out of range into the one-minute siren and saves
// the file with that, and every threshold counts (0 or below: no alarm).
TEST(ConfigRecord, TheAlarmsFieldsOutOfRangeAreLeftAsRead) {
  // Values below, just above and far above the settings' ranges, up to the largest 32-bit value,
  // all pass ClampConfigValues untouched with a count of 0.
  for (int32_t value : {-1, 6, 8, 24, 0x7FFFFFFF}) {
    SCOPED_TRACE(value);
    ConfigRecord r;
    ApplyDefaultValues(r);
    r.AlertMode = value;
    r.AlertThreshold = value;
    EXPECT_EQ(ClampConfigValues(r), 0);
    EXPECT_EQ(r.AlertMode, value);
    EXPECT_EQ(r.AlertThreshold, value);
  }
}

// Walks every alarm mode 0 to 5, threshold 0 to 7 and grid size 0 to 2 with edge times: 0 s
// auto-hide and an 18000 s auto-lock, the largest the clamp keeps. Clamping must change nothing,
// neither in the count nor in any encoded byte.
TEST(ConfigRecord, EveryValueTheSettingsStoreIsKept) {
  for (int32_t mode = 0; mode <= 5; ++mode) {
    for (int32_t threshold = 0; threshold <= 7; ++threshold) {
      for (uint8_t grid = 0; grid <= 2; ++grid) {
        ConfigRecord r;
        r.AlertMode = mode;
        r.AlertThreshold = threshold;
        r.GridSize = grid;
        r.AutoHideSeconds = 0;
        r.AutoLockSeconds = 18000;
        r.MonitorOffSeconds = 45;  // not in the list, but a time all the same
        r.LockKeyboard = 1;
        r.StartupLock = -1;
        const ConfigRecord before = r;
        EXPECT_EQ(ClampConfigValues(r), 0) << mode << " " << threshold << " " << int(grid);
        EXPECT_EQ(EncodeConfig(r, Cp936()), EncodeConfig(before, Cp936()));
      }
    }
  }
}
