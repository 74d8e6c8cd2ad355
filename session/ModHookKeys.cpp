// The keyboard lock. The hook lives on a thread of its own: a low-level hook
// is called in the message loop of the thread that installed it, and the
// user-interface thread blocks for up to a few seconds at a time (the 700 ms
// judgement of a pattern, the siren's start, the effects, the fade-out).
// Windows passes a key on when the hook does not answer in time and, from
// Windows 7 on, silently removes such a hook, which would end the keyboard
// lock for the rest of the lock. The hook thread only judges keys; the
// monitor-off flag stays with the user-interface thread, told by a message.
#include "session/ModHookKeys.h"

#include <future>
#include <memory>
#include <thread>

#include "session/rules/KeyboardLock.h"
#include "core/rules/LockState.h"

namespace {

constexpr UINT kKeySeen = WM_APP + 0x4B;

struct HookThread {
  std::thread thread;
  DWORD threadId = 0;
};
std::unique_ptr<HookThread> KeyboardHook;
KBDLLHOOKSTRUCT LastKeyInfo{};  // touched by the hook thread only
HWND KeyNotifyWindow = nullptr;  // message-only window of the user-interface thread

LRESULT CALLBACK KeyNotifyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kKeySeen) {
    LockState.MonitorIsOff = false;
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Created on the thread that first turns the keyboard lock on.
void EnsureNotifyWindow() {
  if (KeyNotifyWindow && IsWindow(KeyNotifyWindow)) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = &KeyNotifyProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"PadlumeKeyboardLock";
  RegisterClassW(&wc);
  KeyNotifyWindow =
      CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

void RunHook(std::promise<bool>& installed, DWORD& threadId) {
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists before anyone posts to it
  threadId = GetCurrentThreadId();
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardHookProc, GetModuleHandleW(nullptr), 0);
  installed.set_value(hook != nullptr);
  if (!hook) return;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  UnhookWindowsHookEx(hook);
}

}  // namespace

void SetKeyboardHook(bool Enable) {
  if (Enable) {
    if (KeyboardHook) return;
    EnsureNotifyWindow();
    auto hook = std::make_unique<HookThread>();
    std::promise<bool> installed;
    std::future<bool> ready = installed.get_future();
    hook->thread = std::thread(&RunHook, std::ref(installed), std::ref(hook->threadId));
    if (!ready.get()) {  // not installed: no keyboard lock, and the next lock tries again
      hook->thread.join();
      return;
    }
    KeyboardHook = std::move(hook);
  } else if (KeyboardHook) {
    PostThreadMessageW(KeyboardHook->threadId, WM_QUIT, 0, 0);
    KeyboardHook->thread.join();
    KeyboardHook.reset();
  }
}

bool KeyboardHookInstalled() { return KeyboardHook != nullptr; }

// Copy, compare, return: nothing here waits for the user-interface thread.
LRESULT CALLBACK KeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  if (nCode == HC_ACTION && lParam) {
    const UINT msg = static_cast<UINT>(wParam);
    if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) {
      LastKeyInfo = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
      const KeyEventVerdict v = JudgeKeyEvent(nCode, msg, LastKeyInfo.vkCode);
      if (v.ClearMonitorOff && KeyNotifyWindow) PostMessageW(KeyNotifyWindow, kKeySeen, 0, 0);
      if (v.Swallow) return -1;
    }
  }
  return CallNextHookEx(nullptr, nCode, wParam, lParam);
}
