// Policy values and shell windows of the locked state, against the real
// registry of the test prefix and real top-level windows.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Win32Util.h"
#include "session/ShellControl.h"
#include "core/Registry.h"
#include "settings/ConfigActions.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/win/KnownState.h"

namespace {

struct Policy {
  const wchar_t* key;
  const wchar_t* name;
};
const Policy kPolicies[] = {
    {kPolicySystemUserKey, L"DisableTaskmgr"},
    {kPolicySystemMachineKey, L"HideFastUserSwitching"},
    {kPolicyExplorerUserKey, L"NoClose"},
    {kPolicyExplorerUserKey, L"NoLogoff"},
};

// -1: not there.
int64_t Read(const Policy& p) {
  const RegValue v = GetRegValue(p.key, p.name);
  return v.kind == RegValue::Kind::Number ? static_cast<int64_t>(static_cast<uint32_t>(v.number)) : -1;
}
void Write(const Policy& p, int64_t value) {
  if (value < 0) {
    DeleteRegValue(p.key, p.name);
  } else {
    SetRegValue(p.key, p.name, std::to_wstring(value), kRegDword);
  }
}
std::wstring Record() { return GetRegValue(kAppRegistryKey, kPolicyRecordValue).Trimmed(); }

// The policy values and the record as the test found them, put back at its end.
class PoliciesKept {
 public:
  PoliciesKept() {
    for (std::size_t i = 0; i < std::size(kPolicies); ++i) values_[i] = Read(kPolicies[i]);
    DeleteRegValue(kAppRegistryKey, kPolicyRecordValue);
  }
  ~PoliciesKept() {
    ClearLockPolicies();  // the accessibility shortcuts back too, should a check have stopped the test
    for (std::size_t i = 0; i < std::size(kPolicies); ++i) Write(kPolicies[i], values_[i]);
    DeleteRegValue(kAppRegistryKey, kPolicyRecordValue);
  }

 private:
  int64_t values_[std::size(kPolicies)] = {};
};

TEST(ShellControl, PolicyKeysAreTheWindowsPolicyKeys) {
  EXPECT_STREQ(kPolicySystemUserKey,
               L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System");
  EXPECT_STREQ(kPolicySystemMachineKey,
               L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System");
  EXPECT_STREQ(kPolicyExplorerUserKey,
               L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer");
}

// The lock sets three values to 1 and leaves NoClose alone; the unlock, the
// exit and the repair (all ClearLockPolicies) put back what was there,
// values an administrator had set included, also after a relock.
TEST(ShellControl, TheLockSetsThreeValuesAndTheClearPutsBackWhatWasThere) {
  PoliciesKept kept;
  const struct {
    const char* name;
    int64_t before[4];  // DisableTaskmgr, HideFastUserSwitching, NoClose, NoLogoff; -1: not there
  } cases[] = {
      {"none there", {-1, -1, -1, -1}},
      {"set by an administrator", {1, 1, 1, 1}},
      {"mixed", {0, -1, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t i = 0; i < 4; ++i) Write(kPolicies[i], c.before[i]);
    for (const bool relock : {false, true}) {
      SCOPED_TRACE(relock ? "locked again before the clear (a relock)" : "one lock");
      EXPECT_TRUE(ApplyLockPolicies().All());
      if (relock) EXPECT_TRUE(ApplyLockPolicies().All());
      for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(ToAnsi(kPolicies[i].name));
        EXPECT_EQ(Read(kPolicies[i]), i == 2 ? c.before[i] : 1);
      }
      EXPECT_NE(Record(), L"");
      ClearLockPolicies();
      for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(ToAnsi(kPolicies[i].name));
        EXPECT_EQ(Read(kPolicies[i]), c.before[i]);
      }
      EXPECT_EQ(Record(), L"");
    }
  }
  // Without a record the clear touches nothing.
  for (const auto& p : kPolicies) Write(p, 1);
  ClearLockPolicies();
  for (const auto& p : kPolicies) EXPECT_EQ(Read(p), 1) << ToAnsi(p.name);
}

// The watch sets back, within a second, a value another thread changed,
// deleted, or whose key it deleted; once stopped it writes nothing.
TEST(ShellControl, TheWatchSetsChangedValuesBackUntilItStops) {
  PoliciesKept kept;
  ApplyLockPolicies();
  const auto allSet = [] {
    return Read(kPolicies[0]) == 1 && Read(kPolicies[1]) == 1 && Read(kPolicies[3]) == 1;
  };
  {
    PolicyWatch watch;
    watch.Start();
    ASSERT_TRUE(watch.Running());
    const struct {
      const char* name;
      std::function<void()> change;
    } changes[] = {
        {"DisableTaskmgr = 0", [] { Write(kPolicies[0], 0); }},
        {"HideFastUserSwitching = 0", [] { Write(kPolicies[1], 0); }},
        {"NoLogoff deleted", [] { Write(kPolicies[3], -1); }},
        {"the Explorer key deleted",
         [] { RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer"); }},
        {"twice in a row", [] {
           Write(kPolicies[0], 0);
           Write(kPolicies[0], 0);
         }},
    };
    for (const auto& c : changes) {
      SCOPED_TRACE(c.name);
      // A change from another thread, as from another program.
      std::thread(c.change).join();
      EXPECT_TRUE(e2e::WaitFor(allSet, 1000));
    }
    watch.Stop();
    EXPECT_FALSE(watch.Running());
  }
  Write(kPolicies[0], 0);
  EXPECT_FALSE(e2e::WaitFor([] { return Read(kPolicies[0]) == 1; }, 300)) << "written after the stop";
  ClearLockPolicies();
}

// The machine's policy key made read-only for the test, as it is for a user
// without administrator rights; its DACL put back at the end (the test
// process owns the key, so it may always rewrite the DACL).
class MachineKeyReadOnly {
 public:
  MachineKeyReadOnly() {
    const wchar_t* subKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
    HKEY raw = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &raw,
                        nullptr) != ERROR_SUCCESS) {
      return;
    }
    key_.reset(raw);
    DWORD size = 0;
    RegGetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
    saved_.resize(size);
    if (size == 0 || RegGetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, saved_.data(), &size) != ERROR_SUCCESS) {
      key_.reset();
      return;
    }
    PSECURITY_DESCRIPTOR readOnly = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &readOnly, nullptr);
    applied_ = readOnly && RegSetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, readOnly) == ERROR_SUCCESS;
    LocalFree(readOnly);
  }
  ~MachineKeyReadOnly() {
    if (applied_) RegSetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, saved_.data());
  }
  // True when a write through a new handle is refused, as for a standard user.
  bool Applied() const {
    HKEY probe = nullptr;
    if (!applied_) return false;
    const LONG status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System",
                                      0, KEY_SET_VALUE | KEY_WOW64_64KEY, &probe);
    if (status == ERROR_SUCCESS) RegCloseKey(probe);
    return status == ERROR_ACCESS_DENIED;
  }

 private:
  UniqueRegKey key_;
  std::vector<BYTE> saved_;
  bool applied_ = false;
};

// Without the right to write the machine key the lock sets the user's two
// values, reports fast user switching as not hidden (the write fails, it is
// not taken for done), and the settings' probe says so too.
TEST(ShellControl, FastUserSwitchingIsReportedNotHiddenWhenTheMachineKeyCannotBeWritten) {
  PoliciesKept kept;
  Write(kPolicies[1], 0);
  EXPECT_TRUE(FastUserSwitchingCanBeHidden());
  MachineKeyReadOnly readOnly;
  if (!readOnly.Applied()) GTEST_SKIP() << "the machine key's DACL is not enforced here";
  EXPECT_FALSE(FastUserSwitchingCanBeHidden());
  EXPECT_NE(SetRegValue(kPolicySystemMachineKey, L"HideFastUserSwitching", L"1", kRegDword), ERROR_SUCCESS)
      << "a refused write reported as done";

  const PolicyHold hold = ApplyLockPolicies();
  EXPECT_FALSE(hold.FastUserSwitchingHidden());
  EXPECT_FALSE(hold.All());
  EXPECT_EQ(Read(kPolicies[0]), 1);
  EXPECT_EQ(Read(kPolicies[1]), 0);
  EXPECT_EQ(Read(kPolicies[3]), 1);
  ClearLockPolicies();
  EXPECT_EQ(Record(), L"") << "the machine value had nothing to put back";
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
