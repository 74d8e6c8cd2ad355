#include "tool/rules/SafeModeEntry.h"

namespace {

const wchar_t* const kSwitch = L" /StartupLock";

// The first occurrence of either form at or after `from`; npos when none.
// Each form holds a single comma, at its start, so two occurrences never
// overlap and the first one found is the only one that starts there.
std::size_t FindEntry(const std::wstring& text, const std::wstring& quoted, const std::wstring& legacy,
                      std::size_t& length) {
  const std::size_t q = text.find(quoted);
  const std::size_t l = text.find(legacy);
  if (q == std::wstring::npos && l == std::wstring::npos) return std::wstring::npos;
  if (l == std::wstring::npos || (q != std::wstring::npos && q < l)) {
    length = quoted.size();
    return q;
  }
  length = legacy.size();
  return l;
}

}  // namespace

std::wstring ProgramBesideTool(const std::wstring& toolPath) {
  const std::size_t slash = toolPath.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::wstring();
  return toolPath.substr(0, slash + 1) + L"Padlume.exe";
}

bool UsableEntryProgram(const std::wstring& programPath) {
  if (programPath.empty()) return false;
  for (const wchar_t ch : programPath) {
    if (ch == L',' || ch == L'"' || ch < 0x20) return false;
  }
  return true;
}

std::wstring SafeModeEntry(const std::wstring& programPath) {
  if (!UsableEntryProgram(programPath)) return std::wstring();
  return L",\"" + programPath + L"\"" + kSwitch;
}

std::wstring LegacySafeModeEntry(const std::wstring& programPath) {
  if (!UsableEntryProgram(programPath)) return std::wstring();
  return L"," + programPath + kSwitch;
}

bool HasSafeModeEntry(const std::wstring& current, const std::wstring& programPath) {
  if (!UsableEntryProgram(programPath)) return false;
  std::size_t length = 0;
  return FindEntry(current, SafeModeEntry(programPath), LegacySafeModeEntry(programPath), length) != std::wstring::npos;
}

bool HasOnlyQuotedSafeModeEntry(const std::wstring& current, const std::wstring& programPath) {
  if (!UsableEntryProgram(programPath)) return false;
  return current.find(SafeModeEntry(programPath)) != std::wstring::npos &&
         current.find(LegacySafeModeEntry(programPath)) == std::wstring::npos;
}

std::wstring AddSafeModeEntry(const std::wstring& current, const std::wstring& programPath) {
  if (!UsableEntryProgram(programPath)) return std::wstring();
  return RemoveSafeModeEntry(current, programPath) + SafeModeEntry(programPath);
}

std::wstring RemoveSafeModeEntry(const std::wstring& current, const std::wstring& programPath) {
  if (!UsableEntryProgram(programPath)) return current;
  const std::wstring quoted = SafeModeEntry(programPath);
  const std::wstring legacy = LegacySafeModeEntry(programPath);
  std::wstring result = current;
  // Searched again from the start after each removal: the text on both sides
  // of a removed entry may now form one.
  std::size_t length = 0;
  for (std::size_t pos = FindEntry(result, quoted, legacy, length); pos != std::wstring::npos;
       pos = FindEntry(result, quoted, legacy, length)) {
    result.erase(pos, length);
  }
  return result;
}
