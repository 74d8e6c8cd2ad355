#include "session/rules/SystemServices.h"

#include "core/rules/TextRules.h"

int32_t IdleSecondsFromTicks(uint32_t nowMs, uint32_t lastInputMs) {
  const uint32_t elapsed = nowMs - lastInputMs;  // unsigned: wraps with the tick counter
  return RoundHalfEven(static_cast<double>(elapsed) / 1000.0);
}

int32_t ApplyStartupLock(bool enable, const std::wstring& command, RunValueStore& store) {
  const std::wstring current = store.Read();
  if (enable && current == command) return 1;
  if (!enable && current != command) return 0;
  if (enable) {
    store.Write(command);
  } else {
    store.Delete();
  }
  return store.Read() == command ? 1 : 0;
}

std::wstring StartupLockCommand(const std::wstring& appPath, const std::wstring& exeName) {
  return appPath + exeName + L".exe /StartupLock";
}

std::wstring Windows9xName(uint32_t minorVersion, const std::wstring& servicePack, uint32_t buildNumber) {
  std::wstring name;
  switch (minorVersion) {
    case 0: name = L"Microsoft Windows 95 "; break;
    case 10: name = L"Microsoft Windows 98 "; break;
    case 90: name = L"Microsoft Windows Mellinnium "; break;
    default: break;
  }
  return name + TrimNull(servicePack) + L" (Build " + DecimalText(buildNumber) + L")";
}
