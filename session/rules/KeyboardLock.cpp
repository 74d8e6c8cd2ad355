#include "session/rules/KeyboardLock.h"

namespace {
constexpr int kHcAction = 0;
constexpr uint32_t kWmKeyDown = 0x100, kWmKeyUp = 0x101, kWmSysKeyDown = 0x104, kWmSysKeyUp = 0x105;
constexpr uint32_t kVkEscape = 27;
}  // namespace

KeyEventVerdict JudgeKeyEvent(int nCode, uint32_t message, uint32_t vkCode) {
  KeyEventVerdict v;
  if (nCode != kHcAction) return v;
  if (message != kWmKeyDown && message != kWmKeyUp && message != kWmSysKeyDown && message != kWmSysKeyUp) return v;
  v.ClearMonitorOff = vkCode != 0;
  v.Swallow = vkCode != kVkEscape;
  return v;
}
