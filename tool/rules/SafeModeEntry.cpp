#include "tool/rules/SafeModeEntry.h"

#include "core/rules/TextRules.h"

std::wstring SafeModeEntry(const std::wstring& appPath) {
  return L"," + TrimNull(appPath) + L"Padlume.exe /StartupLock";
}

bool HasSafeModeEntry(const std::wstring& current, const std::wstring& entry) {
  return !entry.empty() && current.find(entry) != std::wstring::npos;
}

std::wstring AddSafeModeEntry(const std::wstring& current, const std::wstring& entry) { return current + entry; }

std::wstring RemoveSafeModeEntry(const std::wstring& current, const std::wstring& entry) {
  std::wstring result = current;
  if (!entry.empty()) {
    for (auto pos = result.find(entry); pos != std::wstring::npos; pos = result.find(entry, pos)) {
      result.erase(pos, entry.size());
    }
  }
  return TrimNull(result);
}
