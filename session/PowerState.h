#pragma once
// What Windows reports about power that the lock acts on: whether a program
// keeps the display on (the idle watch waits for it) and whether the machine
// sleeps through Modern Standby (it enters standby by turning the display
// off, with no sleep announcement). The answers come through PowerState,
// which tests replace in-process.
#include <windows.h>

class PowerState {
 public:
  virtual ~PowerState() = default;
  // A program asks the display to stay on: SetThreadExecutionState with
  // ES_CONTINUOUS | ES_DISPLAY_REQUIRED, or a PowerSetRequest display request.
  virtual bool DisplayHeld() = 0;
  // SystemPowerCapabilities.AoAc: the machine has Modern Standby.
  virtual bool ModernStandby() = 0;
};

// The Windows implementation: CallNtPowerInformation, SystemExecutionState
// and SystemPowerCapabilities.
PowerState& DefaultPowerState();
// Replaces the answers; null puts the Windows implementation back. Returns the one that was in use.
PowerState* SetPowerState(PowerState* state);
PowerState& CurrentPowerState();
