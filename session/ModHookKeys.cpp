#include "session/ModHookKeys.h"

#include "session/rules/KeyboardLock.h"
#include "session/rules/LockState.h"

namespace {
HHOOK KeyboardHook = nullptr;
KBDLLHOOKSTRUCT LastKeyInfo{};
}  // namespace

void SetKeyboardHook(bool Enable) {
  if (Enable) {
    // A failed install leaves the handle empty; the next lock tries again.
    if (!KeyboardHook) KeyboardHook = SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardHookProc, GetModuleHandleW(nullptr), 0);
  } else if (KeyboardHook) {
    UnhookWindowsHookEx(KeyboardHook);
    KeyboardHook = nullptr;
  }
}

bool KeyboardHookInstalled() { return KeyboardHook != nullptr; }

// Runs in the installing thread's message loop: copy, compare, return.
LRESULT CALLBACK KeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  if (nCode == HC_ACTION && lParam) {
    const UINT msg = static_cast<UINT>(wParam);
    if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) {
      LastKeyInfo = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
      const KeyEventVerdict v = JudgeKeyEvent(nCode, msg, LastKeyInfo.vkCode);
      if (v.ClearMonitorOff) LockState.MonitorIsOff = false;
      if (v.Swallow) return -1;
    }
  }
  return CallNextHookEx(nullptr, nCode, wParam, lParam);
}
