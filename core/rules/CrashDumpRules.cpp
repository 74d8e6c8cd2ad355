/*
 * Builds and recognises crash-dump file names made of a fixed prefix, a timestamp and a process
 * id, and picks which old dumps to delete. Every time field is zero-padded to a fixed width, so
 * plain text order is also time order, which DumpsToRemove relies on.
 */
#include "core/rules/CrashDumpRules.h"

#include <algorithm>
#include <cwchar>

namespace {

std::wstring Digits(int value, int width) {
  // Negative values become 0. Wider values are kept whole: Digits(7, 3) is "007", while
  // Digits(1234, 3) stays "1234".
  std::wstring text = std::to_wstring(value < 0 ? 0 : value);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), L'0');
  return text;
}

bool AllDigits(const std::wstring& text, std::size_t from, std::size_t count) {
  if (from + count > text.size()) return false;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < L'0' || text[i] > L'9') return false;
  }
  return true;
}

}  // namespace

std::wstring CrashDumpName(const DumpTime& t, uint32_t pid) {
  return L"Padlume-" + Digits(t.year, 4) + Digits(t.month, 2) + Digits(t.day, 2) + L"-" + Digits(t.hour, 2) +
         Digits(t.minute, 2) + Digits(t.second, 2) + L"-" + Digits(t.millisecond, 3) + L"-" + std::to_wstring(pid) +
         L".dmp";
}

bool IsCrashDumpName(const std::wstring& name) {
  // Padlume-YYYYMMDD-HHMMSS-mmm-<pid>.dmp
  const std::wstring prefix = L"Padlume-", suffix = L".dmp";
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  // This is the shortest valid name: 8 prefix characters, 21 for the time, separators and a
  // one-digit pid, and 4 for the suffix, 33 in all. Checking it first keeps the indexing below in
  // range.
  if (name.size() < prefix.size() + 8 + 1 + 6 + 1 + 3 + 1 + 1 + suffix.size()) return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  std::size_t at = prefix.size();
  if (!AllDigits(name, at, 8) || name[at + 8] != L'-') return false;
  at += 9;
  if (!AllDigits(name, at, 6) || name[at + 6] != L'-') return false;
  at += 7;
  if (!AllDigits(name, at, 3) || name[at + 3] != L'-') return false;
  at += 4;
  // The pid is whatever lies between the last dash and the suffix. It must have at least one digit
  // and may have any number of them.
  const std::size_t pidLength = name.size() - suffix.size() - at;
  return pidLength > 0 && AllDigits(name, at, pidLength);
}

std::vector<std::wstring> DumpsToRemove(std::vector<std::wstring> names, std::size_t keep) {
  names.erase(std::remove_if(names.begin(), names.end(), [](const std::wstring& n) { return !IsCrashDumpName(n); }),
              names.end());
  // The time part sorts as text; the pid only breaks ties.
  std::sort(names.begin(), names.end());
  // Example: with keep = 3 and five valid names, the two earliest are returned. Pids sort as text,
  // so "-10.dmp" comes before "-9.dmp".
  if (names.size() <= keep) return {};
  names.resize(names.size() - keep);
  return names;
}
