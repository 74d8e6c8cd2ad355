#pragma once
// What the low-level keyboard hook does with one key event while locked.
#include <array>
#include <cstdint>
#include <vector>

struct KeyEventVerdict {
  bool Swallow = false;          // return non-zero instead of passing the event on
  bool ClearMonitorOff = false;  // a key was pressed or released: the monitor is in use again
  bool HandOver = false;         // a key of the pattern went down: hand it to the pattern window (it is swallowed)
  bool Repeat = false;           // with HandOver: the key was already down (the keyboard's auto-repeat)
};

// The rule keeps what it needs between events: which keys are down (for the
// combinations) and which were already down when the hook went in.
//
// Always swallowed while locked, whatever the keyboard option: the keys that
// reach the shell - the Windows keys and every key pressed while one is down,
// the Menu key, Alt+Tab, Alt+Esc, Ctrl+Esc and Ctrl+Shift+Esc - and the
// launch keys that start programs (browser, search, favourites, mail, media
// player, app 1 and 2). Without the keyboard option the volume and media keys
// (mute, volume, play/pause, next, previous, stop) and the sleep key pass.
// With the keyboard option on (lockAll), every key but Esc is swallowed (and
// Esc too where the pattern's keys are handed over, below).
// The release of a key that was down when the hook went in passes, so the
// system does not keep it pressed after the unlock.
// With the keyboard option on and a pattern window to hand keys to
// (`handOver`), the keys that draw a pattern (IsPatternKey, Esc among them)
// reach that window and no other: their presses are handed over, and they
// are swallowed going down and up. Pressed with Alt (a system key) or as part
// of a shell shortcut they are swallowed only.
class KeyboardLockRule {
 public:
  KeyboardLockRule(bool lockAll, const std::vector<uint32_t>& heldAtStart, bool handOver = false);

  // nCode and message as the hook receives them (HC_ACTION = 0; WM_KEYDOWN,
  // WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP), vkCode from the event record.
  // Other codes and messages pass and change nothing.
  KeyEventVerdict Judge(int nCode, uint32_t message, uint32_t vkCode);

 private:
  bool Down(uint32_t vk) const { return vk < down_.size() && down_[vk]; }
  bool ReachesShell(uint32_t vk) const;

  bool lockAll_;
  bool handOver_;
  std::array<bool, 256> down_{};
  std::array<bool, 256> heldAtStart_{};
};
