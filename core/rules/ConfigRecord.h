#pragma once
// The user's settings, the stored unlock pattern included, and the byte
// layout of the configuration file that holds them.
//
// File layout (566 bytes, little-endian, no header, no padding):
//   offset size field
//        0    1 GridSize            (0 = 3x3, 1 = 4x4, 2 = 5x5)
//        1    1 GridReserved        (carried through, never used)
//        2    4 AutoHideSeconds
//        6    4 AutoLockSeconds
//       10    4 MonitorOffSeconds
//       14    4 AlertThreshold
//       18    4 AlertMode
//       22    2 StartupLock         (16-bit boolean, 0 / non-zero)
//       24  148 Pattern[0..36]      (4 bytes each)
//      172  256 BackgroundImage     (ANSI code page, blank-padded)
//      428    2 LockKeyboard
//      430  128 AlertWord           (ANSI code page, blank-padded)
//      558    2 Effects
//      560    2 DisconnectNetwork
//      562    4 Signature           (20001 in a good record)
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr std::size_t kConfigFileSize = 566;
constexpr std::size_t kBackgroundImageLength = 256;
constexpr std::size_t kAlertWordLength = 128;
constexpr std::size_t kPatternLength = 37;  // elements 0..36, element 0 unused
constexpr int32_t kConfigSignature = 20001;

namespace ConfigOffset {
constexpr std::size_t GridSize = 0, GridReserved = 1, AutoHideSeconds = 2, AutoLockSeconds = 6, MonitorOffSeconds = 10,
                      AlertThreshold = 14, AlertMode = 18, StartupLock = 22, Pattern = 24, BackgroundImage = 172,
                      LockKeyboard = 428, AlertWord = 430, Effects = 558, DisconnectNetwork = 560, Signature = 562;
}

using PatternArray = std::array<int32_t, kPatternLength>;

struct ConfigRecord {
  uint8_t GridSize = 0;
  uint8_t GridReserved = 0;
  int32_t AutoHideSeconds = 0;
  int32_t AutoLockSeconds = 0;
  int32_t MonitorOffSeconds = 0;
  int32_t AlertThreshold = 0;
  int32_t AlertMode = 0;
  int16_t StartupLock = 0;
  PatternArray Pattern{};
  std::wstring BackgroundImage = std::wstring(kBackgroundImageLength, L' ');  // always 256 characters
  int16_t LockKeyboard = 0;
  std::wstring AlertWord = std::wstring(kAlertWordLength, L' ');  // always 128 characters
  int16_t Effects = 0;
  int16_t DisconnectNetwork = 0;
  int32_t Signature = 0;
};

// The one configuration of the running program.
extern ConfigRecord Config;

// Conversion between program text (UTF-16) and the system's ANSI code page.
struct AnsiCodec {
  std::function<std::string(const std::wstring&)> ToAnsi;
  std::function<std::wstring(const std::string&)> FromAnsi;
};

// The record as the 566 file bytes. Texts are converted with the codec and
// cut to 256 / 128 bytes (never inside a double-byte character) or padded
// with blanks (0x20).
std::array<uint8_t, kConfigFileSize> EncodeConfig(const ConfigRecord& record, const AnsiCodec& codec);

// The record read from file bytes. A shorter input reads as if the missing
// bytes were 0 (so its signature does not match); bytes past 566 are ignored.
ConfigRecord DecodeConfig(const std::vector<uint8_t>& bytes, const AnsiCodec& codec);

// Brings every option of a decoded record into the range the settings can
// store: GridSize above 2 becomes 0 (3 x 3); the alarm's fields are left as
// read (any threshold counts, one of 0 or below is no alarm, and the first
// alert turns a mode outside 0..5 into the one-minute siren and saves the
// file with it: RaiseAlert);
// a time (AutoHide, AutoLock, MonitorOff) below 0 or above 5 hours takes its
// default; LockKeyboard, Effects and DisconnectNetwork other than 0 become 1.
// The pattern and the texts are left as they are. Returns how many fields
// were changed.
int ClampConfigValues(ConfigRecord& record);

// The defaults a first run or a lost configuration sets. LockKeyboard,
// DisconnectNetwork and BackgroundImage keep their values; the pattern is
// set by the caller (SetDefaultPattern).
void ApplyDefaultValues(ConfigRecord& record);

// The default warning text.
extern const wchar_t* const kDefaultAlertWord;
