// The configuration record codec. Input: a file's bytes (the first 566 are
// read), then, from the same bytes, texts and numbers for a record to save.
// Properties:
// - what the program keeps after reading a file comes back unchanged through
//   a save and a read: numbers, pattern, flags and both texts;
// - a saved text never takes more than its field, never ends in half a
//   double-byte character (its bytes read back as themselves), and reads
//   back as a prefix of what was saved.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

const AnsiCodec& Codec() {
  static const AnsiCodec codec = fuzz::Cp936();
  return codec;
}

bool SameRecord(const ConfigRecord& a, const ConfigRecord& b) {
  return a.GridSize == b.GridSize && a.GridReserved == b.GridReserved && a.AutoHideSeconds == b.AutoHideSeconds &&
         a.AutoLockSeconds == b.AutoLockSeconds && a.MonitorOffSeconds == b.MonitorOffSeconds &&
         a.AlertThreshold == b.AlertThreshold && a.AlertMode == b.AlertMode && a.StartupLock == b.StartupLock &&
         a.Pattern == b.Pattern && a.BackgroundImage == b.BackgroundImage && a.LockKeyboard == b.LockKeyboard &&
         a.AlertWord == b.AlertWord && a.Effects == b.Effects && a.DisconnectNetwork == b.DisconnectNetwork &&
         a.Signature == b.Signature;
}

// The field's bytes read back as themselves, and as a prefix of the text
// that was saved (the blanks of the padding aside).
void CheckTextField(const std::array<uint8_t, kConfigFileSize>& file, std::size_t offset, std::size_t size,
                    const std::wstring& saved) {
  const std::string field(reinterpret_cast<const char*>(file.data() + offset), size);
  const std::wstring read = Codec().FromAnsi(field);
  FUZZ_CHECK(Codec().ToAnsi(read) == field);
  // Characters the code page cannot hold are dropped by the conversion.
  const std::wstring representable = Codec().FromAnsi(Codec().ToAnsi(saved));
  const std::wstring kept = read.substr(0, read.find_last_not_of(L' ') + 1);
  FUZZ_CHECK(representable.compare(0, kept.size(), kept) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Reading a file, saving what was read, reading it again.
  const std::vector<uint8_t> bytes(data, data + size);
  const ConfigRecord read = DecodeConfig(bytes, Codec());
  FUZZ_CHECK(read.BackgroundImage.size() == kBackgroundImageLength);
  FUZZ_CHECK(read.AlertWord.size() == kAlertWordLength);
  const auto saved = EncodeConfig(read, Codec());
  const ConfigRecord again = DecodeConfig(std::vector<uint8_t>(saved.begin(), saved.end()), Codec());
  FUZZ_CHECK(SameRecord(read, again));

  // Saving texts of any length and content.
  fuzz::Input in(data, size);
  ConfigRecord record;
  ApplyDefaultValues(record);
  record.AutoLockSeconds = in.Take<int32_t>();
  record.Pattern[1] = in.Take<int32_t>();
  record.BackgroundImage = in.Text(400);
  record.AlertWord = in.Text(200);
  const auto file = EncodeConfig(record, Codec());
  CheckTextField(file, ConfigOffset::BackgroundImage, kBackgroundImageLength, record.BackgroundImage);
  CheckTextField(file, ConfigOffset::AlertWord, kAlertWordLength, record.AlertWord);
  const ConfigRecord back = DecodeConfig(std::vector<uint8_t>(file.begin(), file.end()), Codec());
  FUZZ_CHECK(back.AutoLockSeconds == record.AutoLockSeconds && back.Pattern == record.Pattern);
  return 0;
}
