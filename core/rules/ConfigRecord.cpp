/*
 * Converts the settings record to and from the fixed 566-byte file image and repairs out-of-range
 * options. Numbers are written and read one byte at a time, low byte first, at the ConfigOffset
 * positions, so the result depends on neither host byte order nor struct padding. Texts go through
 * the caller's AnsiCodec and are blank-padded to their field width. DecodeConfig checks nothing,
 * not even Signature. ClampConfigValues takes its replacement times from ApplyDefaultValues.
 */
#include "core/rules/ConfigRecord.h"

#include <cstring>
#include <initializer_list>

#include "core/rules/TextRules.h"

ConfigRecord Config;

const wchar_t* const kDefaultAlertWord = L"请别碰我的电脑！";

namespace {

// Shifting the unsigned form stores a negative value as its two's-complement bytes. Example:
// int16_t -2 is written as 0xFE 0xFF.
template <typename T>
void Put(std::array<uint8_t, kConfigFileSize>& out, std::size_t offset, T value) {
  using U = std::make_unsigned_t<T>;
  U bits = static_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) out[offset + i] = static_cast<uint8_t>((bits >> (8 * i)) & 0xFF);
}

// This is the inverse of Put: 0xFE 0xFF read as int16_t gives back -2.
template <typename T>
T Get(const std::array<uint8_t, kConfigFileSize>& in, std::size_t offset) {
  using U = std::make_unsigned_t<T>;
  U bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<U>(static_cast<U>(in[offset + i]) << (8 * i));
  return static_cast<T>(bits);
}

// Converts character by character so that a double-byte character is never
// cut in half at the end of the field.
void PutText(std::array<uint8_t, kConfigFileSize>& out, std::size_t offset, std::size_t size, const std::wstring& text,
             const AnsiCodec& codec) {
  std::string bytes = codec.ToAnsi(text);
  // The whole text is converted first. Only when the result is too long is it rebuilt one
  // character at a time, so the cut always falls between characters. Example: with a 128-byte
  // field and 127 bytes already used, a double-byte character would make 129, so the loop stops
  // before it.
  if (bytes.size() > size) {
    bytes.clear();
    for (std::size_t i = 0; i < text.size();) {
      // A UTF-16 surrogate pair is one character and is converted as one.
      std::size_t units = 1;
      if (i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1] >= 0xDC00 &&
          text[i + 1] <= 0xDFFF) {
        units = 2;
      }
      const std::string one = codec.ToAnsi(text.substr(i, units));
      // The loop stops at the first character that does not fit, even if a later, shorter
      // character would fit.
      if (bytes.size() + one.size() > size) break;
      bytes += one;
      i += units;
    }
  }
  // The field is blank-filled and then overwritten, so a short text ends in spaces and no NUL is
  // written. At this point bytes.size() never exceeds size.
  std::memset(out.data() + offset, ' ', size);
  std::memcpy(out.data() + offset, bytes.data(), bytes.size());
}

std::wstring GetText(const std::array<uint8_t, kConfigFileSize>& in, std::size_t offset, std::size_t size,
                     const AnsiCodec& codec) {
  // All the field's bytes, trailing blanks included, are converted and passed to FixedText with
  // the field size.
  const std::string bytes(reinterpret_cast<const char*>(in.data() + offset), size);
  return FixedText(codec.FromAnsi(bytes), size);
}

}  // namespace

std::array<uint8_t, kConfigFileSize> EncodeConfig(const ConfigRecord& r, const AnsiCodec& codec) {
  std::array<uint8_t, kConfigFileSize> out{};
  namespace O = ConfigOffset;
  Put<uint8_t>(out, O::GridSize, r.GridSize);
  Put<uint8_t>(out, O::GridReserved, r.GridReserved);
  Put<int32_t>(out, O::AutoHideSeconds, r.AutoHideSeconds);
  Put<int32_t>(out, O::AutoLockSeconds, r.AutoLockSeconds);
  Put<int32_t>(out, O::MonitorOffSeconds, r.MonitorOffSeconds);
  Put<int32_t>(out, O::AlertThreshold, r.AlertThreshold);
  Put<int32_t>(out, O::AlertMode, r.AlertMode);
  Put<int16_t>(out, O::StartupLock, r.StartupLock);
  // Element 0 is written even though it is unused, so every pattern slot occupies its 4 bytes.
  for (std::size_t i = 0; i < kPatternLength; ++i) Put<int32_t>(out, O::Pattern + 4 * i, r.Pattern[i]);
  PutText(out, O::BackgroundImage, kBackgroundImageLength, r.BackgroundImage, codec);
  Put<int16_t>(out, O::LockKeyboard, r.LockKeyboard);
  PutText(out, O::AlertWord, kAlertWordLength, r.AlertWord, codec);
  Put<int16_t>(out, O::Effects, r.Effects);
  Put<int16_t>(out, O::DisconnectNetwork, r.DisconnectNetwork);
  Put<int32_t>(out, O::Signature, r.Signature);
  return out;
}

ConfigRecord DecodeConfig(const std::vector<uint8_t>& bytes, const AnsiCodec& codec) {
  std::array<uint8_t, kConfigFileSize> in{};
  if (!bytes.empty()) {
    // Only min(size, 566) bytes are copied. Example: a 100-byte input leaves Pattern from element
    // 19 onward, and everything after it, zero, so Signature reads 0.
    std::memcpy(in.data(), bytes.data(), bytes.size() < kConfigFileSize ? bytes.size() : kConfigFileSize);
  }
  namespace O = ConfigOffset;
  ConfigRecord r;
  r.GridSize = Get<uint8_t>(in, O::GridSize);
  r.GridReserved = Get<uint8_t>(in, O::GridReserved);
  r.AutoHideSeconds = Get<int32_t>(in, O::AutoHideSeconds);
  r.AutoLockSeconds = Get<int32_t>(in, O::AutoLockSeconds);
  r.MonitorOffSeconds = Get<int32_t>(in, O::MonitorOffSeconds);
  r.AlertThreshold = Get<int32_t>(in, O::AlertThreshold);
  r.AlertMode = Get<int32_t>(in, O::AlertMode);
  r.StartupLock = Get<int16_t>(in, O::StartupLock);
  for (std::size_t i = 0; i < kPatternLength; ++i) r.Pattern[i] = Get<int32_t>(in, O::Pattern + 4 * i);
  r.BackgroundImage = GetText(in, O::BackgroundImage, kBackgroundImageLength, codec);
  r.LockKeyboard = Get<int16_t>(in, O::LockKeyboard);
  r.AlertWord = GetText(in, O::AlertWord, kAlertWordLength, codec);
  r.Effects = Get<int16_t>(in, O::Effects);
  r.DisconnectNetwork = Get<int16_t>(in, O::DisconnectNetwork);
  r.Signature = Get<int32_t>(in, O::Signature);
  return r;
}

// GridReserved, Pattern and Signature are not touched either.
void ApplyDefaultValues(ConfigRecord& r) {
  r.GridSize = 0;
  r.AutoHideSeconds = 60;
  r.MonitorOffSeconds = 300;
  r.AutoLockSeconds = 180;
  r.StartupLock = 0;
  r.AlertThreshold = 3;
  r.AlertMode = 1;
  r.AlertWord = FixedText(kDefaultAlertWord, kAlertWordLength);
  r.Effects = 1;
}

namespace {

// The longest time the settings offer (5 hours).
constexpr int32_t kLongestOptionSeconds = 5 * 60 * 60;

template <typename T>
int Replace(T& field, bool outOfRange, T value) {
  // Returns 1 only when the value was replaced, so the sum in ClampConfigValues counts the
  // repaired fields.
  if (!outOfRange) return 0;
  field = value;
  return 1;
}

}  // namespace

int ClampConfigValues(ConfigRecord& r) {
  ConfigRecord defaults;
  ApplyDefaultValues(defaults);
  // Both ends are allowed: 0 and 18000 are kept, while -1 or 18001 take the default.
  auto seconds = [](int32_t s) { return s < 0 || s > kLongestOptionSeconds; };
  int changed = 0;
  // GridSize is unsigned, so this single test catches every out-of-range value.
  changed += Replace<uint8_t>(r.GridSize, r.GridSize > 2, 0);
  changed += Replace(r.AutoHideSeconds, seconds(r.AutoHideSeconds), defaults.AutoHideSeconds);
  changed += Replace(r.AutoLockSeconds, seconds(r.AutoLockSeconds), defaults.AutoLockSeconds);
  changed += Replace(r.MonitorOffSeconds, seconds(r.MonitorOffSeconds), defaults.MonitorOffSeconds);
  for (int16_t* flag : {&r.LockKeyboard, &r.Effects, &r.DisconnectNetwork}) {
    // A flag such as 2 or -1 becomes 1 (on), not 0.
    changed += Replace<int16_t>(*flag, *flag != 0 && *flag != 1, 1);
  }
  return changed;
}
