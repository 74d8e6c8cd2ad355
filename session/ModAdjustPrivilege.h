#pragma once
// Actions on the machine itself: privileges, workstation lock, immediate
// shutdown, monitor off. The system calls they make go through PowerSystem,
// which tests replace in-process so that nothing is locked or shut down.
#include <windows.h>

#include <cstdint>

// True when the privilege (an ntdll privilege number, 19 = shutdown) is enabled.
bool EnablePrivilege(int32_t Privilege, bool Enable);
void LockComputer();
// Enables the shutdown privilege and shuts down at once; on failure shows
// "Quick shutdown PC error" and the computer stays on.
void QuickShutdown();
// Waits one second, asks the screen of `window` (the pattern window) to power
// down, MonitorIsOff = true.
void TurnMonitorOff(HWND window);

constexpr int32_t kSeShutdownPrivilege = 19;
constexpr LONG kStatusNoToken = static_cast<LONG>(0xC000007C);

// The system calls behind the power actions.
class PowerSystem {
 public:
  virtual ~PowerSystem() = default;
  // RtlAdjustPrivilege: an NTSTATUS, 0 on success.
  virtual LONG AdjustPrivilege(ULONG privilege, bool enable, bool currentThread) = 0;
  virtual LONG ShutdownSystem(int action) = 0;  // NtShutdownSystem; 0 = ShutdownNoReboot
  virtual bool LockWorkStation() = 0;
  virtual void Sleep(DWORD ms) = 0;
  virtual LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

// The Windows implementation (ntdll looked up at call time).
PowerSystem& DefaultPowerSystem();
// Replaces the system calls; null puts the Windows implementation back.
// Returns the one that was in use.
PowerSystem* SetPowerSystem(PowerSystem* system);
