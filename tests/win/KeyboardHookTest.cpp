#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "session/ModHookKeys.h"
#include "core/rules/LockState.h"
#include "tests/e2e/driver/Driver.h"

namespace {

// A focused window that records the key-down messages it receives.
class KeyTarget {
 public:
  KeyTarget() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PadlumeKeyTarget";
    RegisterClassW(&wc);
    hwnd = CreateWindowExW(0, wc.lpszClassName, L"keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                           nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    e2e::WaitFor([&] { return GetForegroundWindow() == hwnd; }, 3000);
  }
  ~KeyTarget() { DestroyWindow(hwnd); }
  HWND hwnd = nullptr;
  std::vector<WPARAM> keys;

  // Sends one key press and release; true when the window saw the key go down.
  bool Reaches(WORD vk) {
    keys.clear();
    e2e::KeyDown(vk);
    e2e::KeyUp(vk);
    // Delivery is asynchronous: wait for the key or, when swallowed, for a marker key sent after it.
    e2e::WaitFor([&] { return !keys.empty(); }, 500);
    return std::find(keys.begin(), keys.end(), vk) != keys.end();
  }

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<KeyTarget*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (self && (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN)) self->keys.push_back(w);
    return DefWindowProcW(h, msg, w, l);
  }
};

}  // namespace

TEST(KeyboardHook, SwallowsKeysButEscAndClearsMonitorOff) {
  KeyTarget target;
  ASSERT_TRUE(target.Reaches('B')) << "the test window does not get keys at all";

  SetKeyboardHook(true);
  ASSERT_TRUE(KeyboardHookInstalled());
  LockState.MonitorIsOff = true;
  EXPECT_FALSE(target.Reaches('B'));
  EXPECT_FALSE(LockState.MonitorIsOff) << "a blocked key still wakes the monitor";
  EXPECT_FALSE(target.Reaches(VK_F4));
  EXPECT_TRUE(target.Reaches(VK_ESCAPE));

  SetKeyboardHook(false);
  EXPECT_FALSE(KeyboardHookInstalled());
  EXPECT_TRUE(target.Reaches('B'));
}

TEST(KeyboardHook, InstallsOnceAndRemovesOnlyWhatIsThere) {
  KeyTarget target;
  SetKeyboardHook(false);  // nothing installed: nothing happens
  EXPECT_FALSE(KeyboardHookInstalled());
  SetKeyboardHook(true);
  SetKeyboardHook(true);  // a second hook would survive the removal below
  SetKeyboardHook(false);
  EXPECT_FALSE(KeyboardHookInstalled());
  EXPECT_TRUE(target.Reaches('C'));
}

namespace {
std::atomic<int> OtherThreadKeys{0};
LRESULT CALLBACK CountingProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) ++OtherThreadKeys;
  return DefWindowProcW(h, msg, w, l);
}
}  // namespace

TEST(KeyboardHook, KeysStaySwallowedWhileTheProgramsThreadIsBusy) {
  // The program's thread sleeps through the judgement of a pattern, the
  // siren's start and the effects. A hook that waits for that thread lets keys
  // through after the system's timeout (and Windows 7 and later then drop it).
  LockState.MonitorIsOff = true;
  SetKeyboardHook(true);
  OtherThreadKeys = 0;
  std::atomic<bool> focused{false}, sent{false};
  std::thread typist([&] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &CountingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PadlumeBusyKeyTarget";
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, wc.lpszClassName, L"typist", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 240, 160,
                             nullptr, nullptr, wc.hInstance, nullptr);
    SetForegroundWindow(h);
    SetFocus(h);
    e2e::Settle(300);
    focused = true;
    for (int i = 0; i < 5; ++i) {
      e2e::KeyDown('B');
      e2e::KeyUp('B');
      e2e::Settle(150);
    }
    e2e::Settle(300);
    sent = true;
    DestroyWindow(h);
  });
  while (!focused) Sleep(5);
  Sleep(2500);  // busy, answering no messages
  while (!sent) e2e::Settle(20);
  typist.join();
  EXPECT_EQ(OtherThreadKeys.load(), 0);
  e2e::Settle(50);  // the note that keys were seen arrives as a message
  EXPECT_FALSE(LockState.MonitorIsOff);
  SetKeyboardHook(false);
}
