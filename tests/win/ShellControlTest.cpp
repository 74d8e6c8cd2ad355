// Policy values and shell windows of the locked state, against the real
// registry of the test prefix and real top-level windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "core/Win32Util.h"
#include "session/ShellControl.h"
#include "core/Registry.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/win/KnownState.h"

namespace {

struct PolicyValue {
  const wchar_t* key;
  const wchar_t* name;
};
const PolicyValue kPolicies[] = {
    {kPolicySystemUserKey, L"DisableTaskmgr"},
    {kPolicySystemMachineKey, L"HideFastUserSwitching"},
    {kPolicyExplorerUserKey, L"NoClose"},
    {kPolicyExplorerUserKey, L"NoLogoff"},
};

RegValue Read(const PolicyValue& p) { return GetRegValue(p.key, p.name); }

TEST(ShellControl, PolicyKeysAreTheWindowsPolicyKeys) {
  EXPECT_STREQ(kPolicySystemUserKey,
               L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System");
  EXPECT_STREQ(kPolicySystemMachineKey,
               L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System");
  EXPECT_STREQ(kPolicyExplorerUserKey,
               L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer");
}

TEST(ShellControl, LockSetsThreePoliciesAndUnlockClearsAllFour) {
  for (const auto& p : kPolicies) DeleteRegValue(p.key, p.name);

  ApplyLockPolicies();
  for (const auto& p : kPolicies) {
    SCOPED_TRACE(ToAnsi(p.name));
    const RegValue v = Read(p);
    if (std::wstring(p.name) == L"NoClose") {
      EXPECT_TRUE(v.IsEmpty());  // never set when locking
    } else {
      ASSERT_EQ(v.kind, RegValue::Kind::Number);
      EXPECT_EQ(v.number, 1);
    }
  }

  // NoClose left at 1 by someone else is cleared too.
  SetRegValue(kPolicyExplorerUserKey, L"NoClose", L"1", kRegDword);
  ClearLockPolicies();
  for (const auto& p : kPolicies) {
    SCOPED_TRACE(ToAnsi(p.name));
    const RegValue v = Read(p);
    ASSERT_EQ(v.kind, RegValue::Kind::Number);  // set to 0, not deleted
    EXPECT_EQ(v.number, 0);
  }
}

// A top-level window of the given class made by the test, destroyed at the end.
struct TestWindow {
  HWND hwnd = nullptr;
  TestWindow(const wchar_t* className, HWND parent = nullptr, bool activate = true) {
    WNDCLASSW wc{};
    if (!GetClassInfoW(GetModuleHandleW(nullptr), className, &wc) && std::wstring(className) != L"Button") {
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = className;
      RegisterClassW(&wc);
    }
    hwnd = CreateWindowExW(activate ? 0 : WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, className, L"",
                           parent ? WS_CHILD | WS_VISIBLE : WS_POPUP | (activate ? WS_VISIBLE : 0), 0, 0, 10, 10,
                           parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd && !activate)
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  ~TestWindow() {
    if (hwnd) DestroyWindow(hwnd);
  }
};

// Waits until the window is shown (or hidden).
bool Shows(HWND hwnd, bool visible) {
  return e2e::WaitFor([&] { return (IsWindowVisible(hwnd) != FALSE) == visible; }, 5000);
}

TEST(ShellControl, ShellWindowsAreHiddenAndShownAgain) {
  ShellWindowsKept kept;
  // Wine may or may not run shell windows of these classes; make sure there
  // is one of each and follow whichever one the lookup finds.
  std::unique_ptr<TestWindow> progman, view, tray, start;
  if (!FindWindowW(L"Progman", nullptr)) progman = std::make_unique<TestWindow>(L"Progman");
  HWND desktop = FindWindowW(L"Progman", nullptr);
  ASSERT_NE(desktop, nullptr);
  if (!FindWindowExW(desktop, nullptr, L"ShellDll_DefView", nullptr)) {
    view = std::make_unique<TestWindow>(L"ShellDll_DefView", desktop);
  }
  if (!FindWindowW(L"Shell_TrayWnd", nullptr)) tray = std::make_unique<TestWindow>(L"Shell_TrayWnd");
  if (!FindWindowW(L"Button", nullptr)) start = std::make_unique<TestWindow>(L"Button");
  // The taskbars of two other monitors (never activated, as a taskbar is not).
  TestWindow secondTray(L"Shell_SecondaryTrayWnd", nullptr, false),
      thirdTray(L"Shell_SecondaryTrayWnd", nullptr, false);
  ASSERT_TRUE(secondTray.hwnd && thirdTray.hwnd);

  HWND icons = FindWindowExW(FindWindowW(L"Progman", nullptr), nullptr, L"ShellDll_DefView", nullptr);
  HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  HWND button = FindWindowW(L"Button", nullptr);
  ASSERT_TRUE(icons && taskbar && button);

  // The shell's windows may belong to another program (Wine's shell): they
  // are shown and hidden without waiting for it, so each change is waited for.
  HideShellWindows(true);
  EXPECT_TRUE(Shows(icons, false));
  EXPECT_TRUE(Shows(taskbar, false));
  EXPECT_TRUE(Shows(button, false));
  EXPECT_TRUE(Shows(secondTray.hwnd, false));
  EXPECT_TRUE(Shows(thirdTray.hwnd, false));

  HideDesktopIcons(false);
  EXPECT_TRUE(Shows(icons, true));
  EXPECT_TRUE(Shows(taskbar, false));

  HideTaskbar(false);
  EXPECT_TRUE(Shows(taskbar, true));
  EXPECT_TRUE(Shows(button, true));

  HideShellWindows(true);
  HideShellWindows(false);
  EXPECT_TRUE(Shows(icons, true));
  EXPECT_TRUE(Shows(taskbar, true));
  EXPECT_TRUE(Shows(button, true));
  EXPECT_TRUE(Shows(secondTray.hwnd, true));
  EXPECT_TRUE(Shows(thirdTray.hwnd, true));
}

// A taskbar of another monitor on a thread of its own that takes no message
// until Answer().
class BusyTaskbar {
 public:
  explicit BusyTaskbar(bool shown)
      : thread_([this, shown] {
          TestWindow window(L"Shell_SecondaryTrayWnd", nullptr, false);
          if (!shown) ShowWindow(window.hwnd, SW_HIDE);
          hwnd_ = window.hwnd;
          SetEvent(made_.get());
          WaitForSingleObject(answer_.get(), 30000);
          const HANDLE end = done_.get();
          while (MsgWaitForMultipleObjects(1, &end, FALSE, 5000, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
          }
        }) {
    WaitForSingleObject(made_.get(), 5000);
  }
  ~BusyTaskbar() {
    SetEvent(answer_.get());
    SetEvent(done_.get());
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }
  void Answer() { SetEvent(answer_.get()); }

 private:
  UniqueKernelHandle made_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  UniqueKernelHandle answer_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  UniqueKernelHandle done_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::atomic<HWND> hwnd_{nullptr};
  std::thread thread_;
};

// A shell that does not answer holds up neither a lock nor an unlock: the
// call returns at once, and the taskbar changes once its thread answers.
TEST(ShellControl, AShellThatDoesNotAnswerHoldsNothingUp) {
  ShellWindowsKept kept;
  for (const bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "lock" : "unlock");
    BusyTaskbar taskbar(hide);
    ASSERT_NE(taskbar.hwnd(), nullptr);
    std::atomic<bool> returned{false};
    std::thread caller([&] {
      HideShellWindows(hide);
      returned = true;
    });
    EXPECT_TRUE(e2e::WaitFor([&] { return returned.load(); }, 1000)) << "waited for the shell";
    taskbar.Answer();
    caller.join();
    EXPECT_TRUE(Shows(taskbar.hwnd(), !hide));
  }
}

}  // namespace
