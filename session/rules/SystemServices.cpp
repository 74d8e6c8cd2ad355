/*
 * Portable helpers for the system services: idle seconds from tick counts, the start-up Run value
 * command in quoted and unquoted form, and a Windows 9x system name. ApplyStartupLock touches the
 * value only through a RunValueStore and reports its result by reading the value back.
 */
#include "session/rules/SystemServices.h"

#include "core/rules/TextRules.h"

int32_t IdleSecondsFromTicks(uint32_t nowMs, uint32_t lastInputMs) {
  // Example: now 500 and last input 4294967000 give 796 ms across the wrap, which rounds to 1
  // second.
  const uint32_t elapsed = nowMs - lastInputMs;  // unsigned: wraps with the tick counter
  return RoundHalfEven(static_cast<double>(elapsed) / 1000.0);
}

std::wstring UnquotedStartupLockCommand(const std::wstring& command) {
  if (command.empty() || command[0] != L'"') return command;
  const std::size_t close = command.find(L'"', 1);
  if (close == std::wstring::npos) return command;
  return command.substr(1, close - 1) + command.substr(close + 1);
}

int32_t ApplyStartupLock(bool enable, const std::wstring& command, RunValueStore& store) {
  const std::wstring current = store.Read();
  const std::wstring legacy = UnquotedStartupLockCommand(command);
  // The emptiness check keeps a missing value from counting as ours when the unquoted form is
  // empty too.
  const bool ours = current == command || (!current.empty() && current == legacy);
  if (enable && current == command) return 1;
  if (!enable && !ours) return 0;
  if (enable) {
    store.Write(command);
  } else {
    store.Delete();
  }
  return store.Read() == command ? 1 : 0;
}

std::wstring StartupLockCommand(const std::wstring& appPath, const std::wstring& exeName) {
  return L"\"" + appPath + exeName + L".exe\" /StartupLock";
}

std::wstring Windows9xName(uint32_t minorVersion, const std::wstring& servicePack, uint32_t buildNumber) {
  std::wstring name;
  switch (minorVersion) {
    case 0:
      name = L"Microsoft Windows 95 ";
      break;
    case 10:
      name = L"Microsoft Windows 98 ";
      break;
    case 90:
      name = L"Microsoft Windows Mellinnium ";
      break;
    default:
      break;
  }
  return name + TrimNull(servicePack) + L" (Build " + DecimalText(buildNumber) + L")";
}
