#include "session/rules/KeyboardLock.h"

#include "lockscreen/rules/PatternKeys.h"

namespace {
constexpr int kHcAction = 0;
constexpr uint32_t kWmKeyDown = 0x100, kWmKeyUp = 0x101, kWmSysKeyDown = 0x104, kWmSysKeyUp = 0x105;
constexpr uint32_t kVkTab = 0x09, kVkControl = 0x11, kVkMenu = 0x12, kVkEscape = 0x1B;
constexpr uint32_t kVkLWin = 0x5B, kVkRWin = 0x5C, kVkApps = 0x5D;
constexpr uint32_t kVkLControl = 0xA2, kVkRControl = 0xA3, kVkLMenu = 0xA4, kVkRMenu = 0xA5;
// VK_BROWSER_BACK to VK_BROWSER_HOME, VK_LAUNCH_MAIL to VK_LAUNCH_APP2. Between them lie the
// volume and media keys (VK_VOLUME_MUTE to VK_MEDIA_PLAY_PAUSE), which pass.
constexpr uint32_t kVkBrowserFirst = 0xA6, kVkBrowserLast = 0xAC, kVkLaunchFirst = 0xB4, kVkLaunchLast = 0xB7;

// A key whose default handling starts a program (a browser, the mail program, the media player, the
// calculator...): Windows makes it a WM_APPCOMMAND that the shell answers behind the lock.
bool StartsAProgram(uint32_t vk) {
  return (vk >= kVkBrowserFirst && vk <= kVkBrowserLast) || (vk >= kVkLaunchFirst && vk <= kVkLaunchLast);
}
}  // namespace

KeyboardLockRule::KeyboardLockRule(bool lockAll, const std::vector<uint32_t>& heldAtStart, bool handOver)
    : lockAll_(lockAll), handOver_(handOver) {
  for (uint32_t vk : heldAtStart) {
    if (vk < down_.size()) down_[vk] = heldAtStart_[vk] = true;
  }
}

bool KeyboardLockRule::ReachesShell(uint32_t vk) const {
  if (vk == kVkLWin || vk == kVkRWin || vk == kVkApps || StartsAProgram(vk)) return true;
  if (Down(kVkLWin) || Down(kVkRWin)) return true;  // Win+anything
  const bool alt = Down(kVkMenu) || Down(kVkLMenu) || Down(kVkRMenu);
  const bool ctrl = Down(kVkControl) || Down(kVkLControl) || Down(kVkRControl);
  if (alt && (vk == kVkTab || vk == kVkEscape)) return true;  // Alt+Tab, Alt+Esc
  if (ctrl && vk == kVkEscape) return true;                   // Ctrl+Esc, Ctrl+Shift+Esc
  return false;
}

KeyEventVerdict KeyboardLockRule::Judge(int nCode, uint32_t message, uint32_t vkCode) {
  KeyEventVerdict v;
  if (nCode != kHcAction) return v;
  const bool down = message == kWmKeyDown || message == kWmSysKeyDown;
  if (!down && message != kWmKeyUp && message != kWmSysKeyUp) return v;
  v.ClearMonitorOff = vkCode != 0;
  if (!down && vkCode < heldAtStart_.size() && heldAtStart_[vkCode]) {
    // Pressed before the hook went in: the system saw it go down, so it must see it go up.
    heldAtStart_[vkCode] = down_[vkCode] = false;
    return v;
  }
  const bool shell = ReachesShell(vkCode);
  v.Swallow = shell || (lockAll_ && vkCode != kVkEscape);
  if (handOver_ && lockAll_ && !shell && IsPatternKey(vkCode)) {
    v.Swallow = true;
    v.HandOver = message == kWmKeyDown;
    v.Repeat = v.HandOver && Down(vkCode);
  }
  if (vkCode < down_.size()) down_[vkCode] = down;
  return v;
}
