#include "tests/win/KnownState.h"

#include <gtest/gtest.h>

#include <string>

#include "app/Forms.h"
#include "core/Win32Util.h"
#include "session/ModHookKeys.h"
#include "core/rules/LockState.h"

namespace {

// Desktop icons, taskbar, start button: the windows HideShellWindows shows and hides.
HWND ShellWindow(std::size_t i) {
  if (i == 0) {
    HWND progman = FindWindowW(L"Progman", nullptr);
    return progman ? FindWindowExW(progman, nullptr, L"ShellDll_DefView", nullptr) : nullptr;
  }
  return FindWindowW(i == 1 ? L"Shell_TrayWnd" : L"Button", nullptr);
}
// The program shows and hides the shell's windows without waiting: what it
// asked of a window of another thread is done once that thread answers.
void WaitForShell(HWND hwnd) {
  if (!hwnd || GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) return;
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
}

constexpr const char* kShellWindowNames[3] = {"desktop icons", "taskbar", "start button"};

struct HotkeyEntry {
  const wchar_t* atomName;
  UINT key;
  const char* label;
};
constexpr HotkeyEntry kHotkeys[2] = {{L"NewMacroForActiveLock", 'A', "Win+A"}, {L"NewMacroForConfigure", 'C', "Win+C"}};

bool HotkeyFree(UINT key) {
  constexpr int kProbeId = 0xBFF0;
  if (!RegisterHotKey(nullptr, kProbeId, MOD_WIN, key)) return false;
  UnregisterHotKey(nullptr, kProbeId);
  return true;
}

std::string ClassOf(HWND hwnd) {
  wchar_t name[128] = {};
  GetClassNameW(hwnd, name, 128);
  return ToAnsi(name);
}

BOOL CALLBACK CollectLeftover(HWND hwnd, LPARAM param) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != GetCurrentProcessId()) return TRUE;
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
  if (instance == GetModuleHandleW(nullptr) || IsWindowVisible(hwnd))
    *reinterpret_cast<std::string*>(param) += " " + ClassOf(hwnd) + (IsWindowVisible(hwnd) ? " (shown)" : "");
  return TRUE;
}

// Top-level windows of this process that a test made (this program's
// instance) or left visible (a message box, a common dialog).
std::string LeftoverWindows() {
  std::string found;
  EnumWindows(&CollectLeftover, reinterpret_cast<LPARAM>(&found));
  return found;
}

struct Baseline {
  bool shellVisible[3] = {};
};
Baseline baseline;

// Once before the first test: nothing of Padlume's may be there already (a
// program still running in this Wine session, or killed without releasing
// its hotkey atoms).
class KnownStart : public ::testing::Environment {
 public:
  void SetUp() override {
    for (std::size_t i = 0; i < 3; ++i) {
      HWND w = ShellWindow(i);
      baseline.shellVisible[i] = w && IsWindowVisible(w);
    }
    for (const auto& h : kHotkeys) {
      EXPECT_TRUE(HotkeyFree(h.key)) << h.label << " is taken by another program in this Wine session";
      EXPECT_EQ(GlobalFindAtomW(h.atomName), 0)
          << "the atom of " << h.label << " is left over from another program in this Wine session";
    }
  }
};
[[maybe_unused]] ::testing::Environment* const knownStart = ::testing::AddGlobalTestEnvironment(new KnownStart);

// After each test, before its result is printed: what it left behind fails it.
class LeftBehind : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo&) override {
    const std::string windows = LeftoverWindows();
    EXPECT_TRUE(windows.empty()) << "windows left behind:" << windows;
    for (const auto& h : kHotkeys) {
      EXPECT_TRUE(HotkeyFree(h.key)) << h.label << " is still registered";
      EXPECT_EQ(GlobalFindAtomW(h.atomName), 0) << "the atom of " << h.label << " is still there";
    }
    EXPECT_FALSE(KeyboardHookInstalled()) << "the keyboard hook thread still runs";
    EXPECT_FALSE(App::Forms.Lock || App::Forms.Tray || App::Forms.Verify || App::Forms.Config || App::Forms.About)
        << "a form is left in Forms";
    EXPECT_EQ(GetCapture(), nullptr) << "the mouse is still captured";
    const LockStateFlags rest{};
    EXPECT_TRUE(LockState.IsLocked == rest.IsLocked && LockState.LockTransition == rest.LockTransition &&
                LockState.LockWindowHidden == rest.LockWindowHidden && LockState.MonitorIsOff == rest.MonitorIsOff &&
                LockState.AutoLockDisabled == rest.AutoLockDisabled)
        << "the lock flags are not at rest";
    for (std::size_t i = 0; i < 3; ++i) {
      HWND w = ShellWindow(i);
      WaitForShell(w);
      EXPECT_EQ(w && IsWindowVisible(w), baseline.shellVisible[i])
          << "the " << kShellWindowNames[i] << " window is not as it was at the start";
    }
  }
};
[[maybe_unused]] const bool listening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new LeftBehind);
  return true;
}();

}  // namespace

ShellWindowsKept::ShellWindowsKept() {
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    windows_[i].hwnd = ShellWindow(i);
    windows_[i].visible = windows_[i].hwnd && IsWindowVisible(windows_[i].hwnd);
  }
}

ShellWindowsKept::~ShellWindowsKept() {
  for (const Kept& k : windows_) {
    WaitForShell(k.hwnd);
    if (!k.hwnd || !IsWindow(k.hwnd) || (IsWindowVisible(k.hwnd) != FALSE) == k.visible) continue;
    ShowWindow(k.hwnd, k.visible ? SW_SHOWNA : SW_HIDE);
  }
}
