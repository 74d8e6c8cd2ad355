#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <atomic>
#include <thread>
#include <vector>

#include "core/KeyHandOver.h"
#include "core/Win32Util.h"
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
    hwnd = CreateWindowExW(0, wc.lpszClassName, L"keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr,
                           nullptr, wc.hInstance, nullptr);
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

// With a window to receive them (the pattern window), the keyboard lock hands
// the pattern's keys to that window through the mailbox and the focused
// window gets none of them, Esc included; other keys are swallowed as before.
TEST(KeyboardHook, HandsThePatternsKeysToTheReceiverAndToNoOtherWindow) {
  constexpr UINT kNudge = WM_APP + 0x77;
  KeyTarget target;
  KeyTarget receiver;  // not focused: the keys reach it only through the mailbox
  target.keys.clear();
  SetForegroundWindow(target.hwnd);
  ASSERT_TRUE(e2e::WaitFor([&] { return GetForegroundWindow() == target.hwnd; }, 3000));
  KeyHandOver::SetReceiver(receiver.hwnd, kNudge);
  SetKeyboardHook(true);
  std::vector<KeyHandOver::HandedKey> handed;
  const auto handedNow = [&] {
    for (const auto& k : KeyHandOver::Take()) handed.push_back(k);
    return handed;
  };
  for (WORD vk : {WORD{VK_LEFT}, WORD{VK_SPACE}, WORD{'5'}, WORD{VK_NUMPAD7}, WORD{VK_BACK}, WORD{VK_RETURN},
                  WORD{VK_ESCAPE}, WORD{'B'}}) {
    EXPECT_FALSE(target.Reaches(vk)) << vk;
  }
  e2e::KeyDown(VK_SPACE);
  e2e::KeyDown(VK_SPACE);  // the keyboard's repeat
  e2e::KeyUp(VK_SPACE);
  e2e::WaitFor([&] { return handedNow().size() >= 9; }, 2000);
  const std::vector<std::pair<uint32_t, bool>> expected = {
      {VK_LEFT, false},   {VK_SPACE, false}, {'5', false},       {VK_NUMPAD7, false}, {VK_BACK, false},
      {VK_RETURN, false}, {VK_ESCAPE, false}, {VK_SPACE, false}, {VK_SPACE, true}};
  std::vector<std::pair<uint32_t, bool>> got;
  for (const auto& k : handedNow()) got.emplace_back(k.Vk, k.Repeat);
  EXPECT_EQ(got, expected) << "B is swallowed, not handed over";
  SetKeyboardHook(false);
  KeyHandOver::SetReceiver(nullptr, 0);
  EXPECT_TRUE(target.Reaches(VK_SPACE));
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

TEST(KeyboardHook, WithoutTheKeyboardOptionOnlyTheShellsShortcutsAreSwallowed) {
  KeyTarget target;
  SetKeyboardHook(true, false);
  EXPECT_TRUE(target.Reaches('B'));
  EXPECT_TRUE(target.Reaches(VK_ESCAPE));
  EXPECT_FALSE(target.Reaches(VK_APPS));
  EXPECT_FALSE(target.Reaches(VK_LWIN));
  SetKeyboardHook(false);
}

TEST(KeyboardHook, AQuitPostedByAnotherProgramDoesNotEndTheHook) {
  KeyTarget target;
  SetKeyboardHook(true);
  const DWORD thread = KeyboardHookThreadId();
  ASSERT_NE(thread, 0u);
  ASSERT_TRUE(PostThreadMessageW(thread, WM_QUIT, 0, 0));
  e2e::Settle(200);
  EXPECT_FALSE(target.Reaches('B')) << "the hook thread ended on a foreign WM_QUIT";
  EnsureKeyboardHook();
  EXPECT_EQ(KeyboardHookThreadId(), thread) << "the hook was replaced though it still ran";
  SetKeyboardHook(false);
  EXPECT_TRUE(target.Reaches('B'));
}

TEST(KeyboardHook, AHookWhoseThreadEndedIsPutBackOnTheNextCheck) {
  KeyTarget target;
  SetKeyboardHook(true);
  const DWORD thread = KeyboardHookThreadId();
  {
    UniqueKernelHandle h(OpenThread(THREAD_TERMINATE | SYNCHRONIZE, FALSE, thread));
    ASSERT_TRUE(h);
    TerminateThread(h.get(), 0);
    WaitForSingleObject(h.get(), 3000);
  }
  e2e::Settle(100);
  ASSERT_TRUE(target.Reaches('B')) << "the ended thread's hook still swallows keys";
  EnsureKeyboardHook();
  EXPECT_NE(KeyboardHookThreadId(), thread);
  EXPECT_FALSE(target.Reaches('B'));
  SetKeyboardHook(false);
  EnsureKeyboardHook();  // turned off by the program: nothing comes back
  EXPECT_FALSE(KeyboardHookInstalled());
  EXPECT_TRUE(target.Reaches('B'));
}

namespace {
// A low-level hook installed before the program's: it sees only what the program's hook passes on.
std::vector<std::pair<WPARAM, DWORD>> WitnessEvents;
LRESULT CALLBACK WitnessProc(int nCode, WPARAM w, LPARAM l) {
  if (nCode == HC_ACTION) WitnessEvents.emplace_back(w, reinterpret_cast<const KBDLLHOOKSTRUCT*>(l)->vkCode);
  return CallNextHookEx(nullptr, nCode, w, l);
}
bool WitnessSaw(WPARAM message, DWORD vk) {
  for (const auto& e : WitnessEvents) {
    if (e.second == vk && (e.first == message || e.first == message + (WM_SYSKEYDOWN - WM_KEYDOWN))) return true;
  }
  return false;
}
}  // namespace

// Windows drops a low-level hook that once answered too late, without a
// word; the hook is put in again every few seconds. Put in again, it comes
// before a hook installed after it, and no key passes while it is renewed
// over and over.
TEST(KeyboardHook, ARenewedHookComesFirstAgainAndNoKeyPassesMeanwhile) {
  KeyTarget target;
  SetKeyboardHook(true);
  HHOOK later = SetWindowsHookExW(WH_KEYBOARD_LL, &WitnessProc, GetModuleHandleW(nullptr), 0);
  ASSERT_TRUE(later);
  WitnessEvents.clear();
  e2e::KeyPress('B');
  EXPECT_TRUE(e2e::WaitFor([] { return WitnessSaw(WM_KEYDOWN, 'B'); }, 2000)) << "the later hook does not come first";

  const int before = KeyboardHookRenewals();
  RenewKeyboardHook();
  ASSERT_TRUE(e2e::WaitFor([&] { return KeyboardHookRenewals() > before; }, 2000)) << "not renewed";
  std::atomic<bool> typed{false};
  std::thread typist([&] {
    for (int i = 0; i < 30; ++i) {
      e2e::KeyDown('B');
      e2e::KeyUp('B');
      Sleep(10);
    }
    typed = true;
  });
  WitnessEvents.clear();
  target.keys.clear();
  while (!typed) {
    RenewKeyboardHook();
    e2e::Settle(5);
  }
  typist.join();
  e2e::Settle(100);
  EXPECT_FALSE(WitnessSaw(WM_KEYDOWN, 'B')) << "a key passed while the hook was renewed";
  EXPECT_TRUE(std::find(target.keys.begin(), target.keys.end(), 'B') == target.keys.end());
  EXPECT_GT(KeyboardHookRenewals(), before + 5);
  UnhookWindowsHookEx(later);
  SetKeyboardHook(false);
  EXPECT_TRUE(target.Reaches('B'));
}

// Win+A locks while Win and A are still down. On Windows a swallowed release
// leaves the key pressed for the system after the unlock (Wine does not keep
// it stuck, so the check is on what the hook passes on).
TEST(KeyboardHook, ReleasesOfKeysDownWhenTheHookWentInArePassedOn) {
  KeyTarget target;
  HHOOK witness = SetWindowsHookExW(WH_KEYBOARD_LL, &WitnessProc, GetModuleHandleW(nullptr), 0);
  ASSERT_TRUE(witness);
  for (bool lockAll : {true, false}) {
    SCOPED_TRACE(lockAll ? "keyboard option on" : "keyboard option off");
    WitnessEvents.clear();
    e2e::KeyDown(VK_LWIN);
    e2e::KeyDown('X');
    ASSERT_TRUE(e2e::WaitFor([] { return WitnessSaw(WM_KEYDOWN, 'X'); }, 2000));
    SetKeyboardHook(true, lockAll);
    e2e::KeyUp('X');
    e2e::KeyUp(VK_LWIN);
    e2e::KeyChord({VK_LWIN, 'Y'});  // pressed while locked: swallowed, release and all
    e2e::KeyPress('Z');             // a marker after them
    e2e::WaitFor([&] { return WitnessSaw(WM_KEYUP, 'Z') || (lockAll && WitnessSaw(WM_KEYUP, 'X')); }, 2000);
    e2e::Settle(100);
    EXPECT_TRUE(WitnessSaw(WM_KEYUP, 'X'));
    EXPECT_TRUE(WitnessSaw(WM_KEYUP, VK_LWIN));
    EXPECT_FALSE(WitnessSaw(WM_KEYDOWN, 'Y'));
    EXPECT_FALSE(WitnessSaw(WM_KEYUP, 'Y'));
    EXPECT_EQ(WitnessSaw(WM_KEYDOWN, 'Z'), !lockAll);
    SetKeyboardHook(false);
  }
  UnhookWindowsHookEx(witness);
}

// Exit with the keyboard lock in: the hook's thread is stopped and joined, no
// std::terminate from a joinable thread left to the static destructors. The
// child is this test program again, running only the case below.
TEST(KeyboardHook, AProgramEndingWithTheHookInEndsCleanly) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=KeyboardHookChild.EndsWithTheHookIn";
  SetEnvironmentVariableW(L"PADLUME_HOOK_CHILD", L"1");
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableW(L"PADLUME_HOOK_CHILD", nullptr);
  ASSERT_TRUE(started);
  UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
  ASSERT_EQ(WaitForSingleObject(process.get(), 20000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 0u) << "the child ended abnormally (std::terminate ends with 3)";
}

TEST(KeyboardHookChild, EndsWithTheHookIn) {
  if (!GetEnvironmentVariableW(L"PADLUME_HOOK_CHILD", nullptr, 0)) GTEST_SKIP() << "run by the test above";
  SetKeyboardHook(true);
  ASSERT_TRUE(KeyboardHookInstalled());
  std::fflush(nullptr);
  std::exit(0);  // static destructors run with the hook in
}
