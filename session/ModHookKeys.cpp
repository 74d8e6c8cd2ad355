// The keyboard lock. The hook lives on a thread of its own: a low-level hook
// is called in the message loop of the thread that installed it, and the
// user-interface thread blocks for up to a few seconds at a time (the 700 ms
// judgement of a pattern, the siren's start, the effects, the fade-out).
// Windows passes a key on when the hook does not answer in time and, from
// Windows 7 on, silently removes such a hook, which would end the keyboard
// lock for the rest of the lock. The hook thread only judges keys; the
// monitor-off flag stays with the user-interface thread, told by a message.
//
// The thread stops only when the program stops it: a WM_QUIT that another
// program posts to it is ignored, and the program checks on each tick that
// the thread still runs.
#include "session/ModHookKeys.h"

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/KeyHandOver.h"
#include "core/Win32Util.h"
#include "core/rules/LockState.h"
#include "session/rules/KeyboardLock.h"

namespace {

constexpr UINT kKeySeen = WM_APP + 0x4B;
constexpr UINT kRenewHook = WM_APP + 0x4C;  // to the hook thread: put the hook in again
constexpr DWORD kRenewEveryMs = 3000;

struct HookThread {
  std::thread thread;
  DWORD threadId = 0;
  UniqueKernelHandle handle;  // the thread, to see whether it still runs
  bool lockAll = true;
  std::atomic<bool> stopping{false};
  std::atomic<int> renewals{0};
  DWORD renewedAt = GetTickCount();

  bool Running() const { return handle && WaitForSingleObject(handle.get(), 0) == WAIT_TIMEOUT; }
  // Removes the hook and waits for the thread: never a joinable thread left to std::terminate.
  ~HookThread() {
    if (!thread.joinable()) return;
    stopping = true;
    PostThreadMessageW(threadId, WM_QUIT, 0, 0);
    thread.join();
  }
};
std::unique_ptr<HookThread> KeyboardHook;
bool HookWanted = false;  // the program turned the keyboard lock on
bool WantedLockAll = true;
std::optional<KeyboardLockRule> Rule;  // touched by the hook thread only
HWND KeyNotifyWindow = nullptr;        // message-only window of the user-interface thread

LRESULT CALLBACK KeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam);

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

// Keys down now (mouse buttons left out): their releases must reach the system.
std::vector<uint32_t> KeysHeldNow() {
  std::vector<uint32_t> held;
  for (int vk = 0x08; vk < 0xFF; ++vk) {
    if (GetAsyncKeyState(vk) & 0x8000) held.push_back(static_cast<uint32_t>(vk));
  }
  return held;
}

void RunHook(std::promise<bool>& installed, HookThread& self) {
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists before anyone posts to it
  self.threadId = GetCurrentThreadId();
  self.handle.reset(OpenThread(SYNCHRONIZE, FALSE, self.threadId));
  Rule.emplace(self.lockAll, KeysHeldNow(), KeyHandOver::HasReceiver());
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardHookProc, GetModuleHandleW(nullptr), 0);
  installed.set_value(hook != nullptr);
  if (!hook) return;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got < 0) break;
    if (got == 0) {
      if (self.stopping) break;
      continue;  // another program's quit: the keyboard lock stays
    }
    if (msg.hwnd == nullptr && msg.message == kRenewHook) {
      // Windows removes a hook that once answered too late without a word
      // (a suspended process, a busy machine). The new hook goes in before
      // the old one comes out, both on this thread: no key is judged in
      // between, and none passes unjudged.
      if (HHOOK renewed = SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardHookProc, GetModuleHandleW(nullptr), 0)) {
        UnhookWindowsHookEx(hook);
        hook = renewed;
        ++self.renewals;
      }
      continue;
    }
    DispatchMessageW(&msg);
  }
  UnhookWindowsHookEx(hook);
}

// Copy, compare, return: nothing here waits for the user-interface thread.
LRESULT CALLBACK KeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  if (nCode == HC_ACTION && lParam && Rule) {
    const UINT msg = static_cast<UINT>(wParam);
    if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) {
      const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
      const KeyEventVerdict v = Rule->Judge(nCode, msg, key->vkCode);
      if (v.ClearMonitorOff && KeyNotifyWindow) PostMessageW(KeyNotifyWindow, kKeySeen, 0, 0);
      if (v.HandOver) KeyHandOver::Give({key->vkCode, v.Repeat});
      if (v.Swallow) return -1;
    }
  }
  return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

}  // namespace

void SetKeyboardHook(bool Enable, bool LockAll) {
  HookWanted = Enable;
  if (Enable) {
    WantedLockAll = LockAll;
    if (KeyboardHook) return;
    EnsureNotifyWindow();
    auto hook = std::make_unique<HookThread>();
    hook->lockAll = LockAll;
    std::promise<bool> installed;
    std::future<bool> ready = installed.get_future();
    hook->thread = std::thread(&RunHook, std::ref(installed), std::ref(*hook));
    if (!ready.get()) return;  // not installed (the thread has ended): no keyboard lock, the next tick tries again
    KeyboardHook = std::move(hook);
  } else {
    KeyboardHook.reset();
  }
}

bool KeyboardHookInstalled() { return KeyboardHook != nullptr; }

void EnsureKeyboardHook() {
  if (!HookWanted) return;
  if (KeyboardHook && KeyboardHook->Running()) {
    if (GetTickCount() - KeyboardHook->renewedAt >= kRenewEveryMs) RenewKeyboardHook();
    return;
  }
  KeyboardHook.reset();
  SetKeyboardHook(true, WantedLockAll);
}

void RenewKeyboardHook() {
  if (!KeyboardHook) return;
  KeyboardHook->renewedAt = GetTickCount();
  PostThreadMessageW(KeyboardHook->threadId, kRenewHook, 0, 0);
}

int KeyboardHookRenewals() { return KeyboardHook ? KeyboardHook->renewals.load() : 0; }

DWORD KeyboardHookThreadId() { return KeyboardHook ? KeyboardHook->threadId : 0; }
