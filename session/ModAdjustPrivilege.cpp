/*
 * Performs the machine-level power actions through a replaceable PowerSystem. The Windows
 * implementation looks up its ntdll entries at each call, and SetPowerSystem swaps in another
 * until null restores the default. EnablePrivilege tries the thread token, then the process token,
 * and QuickShutdown needs the shutdown privilege first.
 */
#include "session/ModAdjustPrivilege.h"

#include "core/Win32Util.h"
#include "core/rules/LockState.h"

namespace {

using RtlAdjustPrivilegeFn = LONG(NTAPI*)(ULONG, BOOLEAN, BOOLEAN, PBOOLEAN);
using NtShutdownSystemFn = LONG(NTAPI*)(int);

template <typename Fn>
Fn NtdllEntry(const char* name) {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll ? reinterpret_cast<Fn>(GetProcAddress(ntdll, name)) : nullptr;
}

class WindowsPowerSystem : public PowerSystem {
 public:
  LONG AdjustPrivilege(ULONG privilege, bool enable, bool currentThread) override {
    auto fn = NtdllEntry<RtlAdjustPrivilegeFn>("RtlAdjustPrivilege");
    // Keeps the NTSTATUS convention when the entry is absent, so callers see a failure code
    // instead of calling through a null pointer.
    if (!fn) return static_cast<LONG>(0xC0000002);  // STATUS_NOT_IMPLEMENTED
    BOOLEAN previous = FALSE;
    return fn(privilege, enable ? TRUE : FALSE, currentThread ? TRUE : FALSE, &previous);
  }
  LONG ShutdownSystem(int action) override {
    auto fn = NtdllEntry<NtShutdownSystemFn>("NtShutdownSystem");
    return fn ? fn(action) : static_cast<LONG>(0xC0000002);
  }
  bool LockWorkStation() override { return ::LockWorkStation() != FALSE; }
  void Sleep(DWORD ms) override { ::Sleep(ms); }
  LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    return ::SendMessageW(hwnd, msg, wParam, lParam);
  }
};

PowerSystem* Current = nullptr;

// Current stays null until SetPowerSystem is called, so the static Windows implementation serves
// by default.
PowerSystem& System() { return Current ? *Current : DefaultPowerSystem(); }

}  // namespace

PowerSystem& DefaultPowerSystem() {
  static WindowsPowerSystem system;
  return system;
}

PowerSystem* SetPowerSystem(PowerSystem* system) {
  // Returns the default rather than null when nothing was set, and passing that back behaves the
  // same as restoring null.
  PowerSystem* previous = &System();
  Current = system;
  return previous;
}

bool EnablePrivilege(int32_t Privilege, bool Enable) {
  PowerSystem& sys = System();
  LONG status = sys.AdjustPrivilege(static_cast<ULONG>(Privilege), Enable, true);
  // A thread without a token of its own: adjust the process token instead.
  if (status == kStatusNoToken) status = sys.AdjustPrivilege(static_cast<ULONG>(Privilege), Enable, false);
  // Any NTSTATUS other than 0, including a second refusal from the process token, counts as
  // failure.
  return status == 0;
}

void LockComputer() { System().LockWorkStation(); }

void QuickShutdown() {
  if (!EnablePrivilege(kSeShutdownPrivilege, true)) {
    ShowMessage(L"Quick shutdown PC error", L"Ovix Desktop", MB_ICONEXCLAMATION);
    return;
  }
  // The call does not return when it works; a refusal would otherwise leave
  // the alert with no visible effect at all.
  if (System().ShutdownSystem(0) != 0) ShowMessage(L"Quick shutdown PC error", L"Ovix Desktop", MB_ICONEXCLAMATION);
}

void TurnMonitorOff(HWND window) {
  PowerSystem& sys = System();
  // lParam 2 asks the display to power off; MonitorIsOff is set whatever SendMessage returns.
  sys.Sleep(1000);
  sys.SendMessage(window, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
  LockState.MonitorIsOff = true;
}
