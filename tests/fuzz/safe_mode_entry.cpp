// The maintenance tool's Userinit rule. Input: a program path and a value
// from a small alphabet that holds the pieces of entries (commas, quotes,
// blanks, the path's own characters), plus places where whole entries are
// inserted into it, possibly inside one another.
// Properties:
// - "/Enable" then "/Disable" gives back the original value exactly, for any
//   value that holds no entry;
// - "/Disable" removes nothing but entries: a value made by inserting entries
//   (of either form, anywhere, also inside an entry inserted before) into a
//   value without one comes back as that value; what it leaves holds no entry;
// - "/Enable" writes the quoted entry once and keeps no unquoted one;
// - a path that cannot be one entry (comma, quote, control character) is
//   never written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/FuzzInput.h"
#include "tool/rules/SafeModeEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  // Paths mostly made of the characters of entries, so that pieces of the
  // value can form one.
  const std::wstring pathAlphabet(L"C:\\P a.exe/StartupLock\"d,\x0E01\t");
  std::wstring path = in.TextOf(pathAlphabet, 12);
  if (in.Take<uint8_t>() % 2 == 0) path = L"C:\\P a\\Padlume.exe";
  const bool usable = UsableEntryProgram(path);
  FUZZ_CHECK(usable == (!path.empty() && path.find_first_of(L",\"\t") == std::wstring::npos));

  const std::wstring entry = SafeModeEntry(path), legacy = LegacySafeModeEntry(path);
  const std::wstring valueAlphabet = L"," + path + L"\" /StartupLock" + L"xy";
  const std::wstring original = in.TextOf(valueAlphabet, 120);

  if (!usable) {
    FUZZ_CHECK(entry.empty() && legacy.empty() && AddSafeModeEntry(original, path).empty());
    FUZZ_CHECK(!HasSafeModeEntry(original, path) && RemoveSafeModeEntry(original, path) == original);
    return 0;
  }

  const std::wstring cleaned = RemoveSafeModeEntry(original, path);
  FUZZ_CHECK(!HasSafeModeEntry(cleaned, path));
  FUZZ_CHECK(cleaned.size() <= original.size());
  if (!HasSafeModeEntry(original, path)) {
    FUZZ_CHECK(cleaned == original);
    const std::wstring enabled = AddSafeModeEntry(original, path);
    FUZZ_CHECK(enabled == original + entry);
    FUZZ_CHECK(HasOnlyQuotedSafeModeEntry(enabled, path));
    FUZZ_CHECK(RemoveSafeModeEntry(enabled, path) == original);
  } else {
    const std::wstring enabled = AddSafeModeEntry(original, path);
    FUZZ_CHECK(enabled == cleaned + entry && HasOnlyQuotedSafeModeEntry(enabled, path));
  }

  // Entries inserted into a value without one, anywhere, one inside another.
  std::wstring grown = cleaned;
  const std::size_t inserts = in.Take<uint8_t>() % 6;
  for (std::size_t i = 0; i < inserts && !in.Empty(); ++i) {
    const uint16_t where = in.Take<uint16_t>();
    const std::wstring& piece = where % 2 == 0 ? entry : legacy;
    grown.insert((where >> 1) % (grown.size() + 1), piece);
  }
  FUZZ_CHECK(RemoveSafeModeEntry(grown, path) == cleaned);
  return 0;
}
