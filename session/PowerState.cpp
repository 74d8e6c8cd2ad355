#include "session/PowerState.h"

#include <powrprof.h>

#include <cstdlib>

namespace {

constexpr LONG kStatusSuccess = 0;

class WindowsPowerState : public PowerState {
 public:
  // The system's execution state: what the programs' requests add up to
  // (ES_DISPLAY_REQUIRED while one of them holds the display).
  bool DisplayHeld() override {
    EXECUTION_STATE state = 0;
    if (CallNtPowerInformation(SystemExecutionState, nullptr, 0, &state, sizeof(state)) != kStatusSuccess)
      return false;
    return (state & ES_DISPLAY_REQUIRED) != 0;
  }
  // Asked once: the hardware does not change while the program runs.
  // PADLUME_MODERN_STANDBY=1 makes the program treat the machine as one with
  // Modern Standby where the system cannot say so (a virtual machine, Wine).
  bool ModernStandby() override {
    if (known_) return modern_;
    known_ = true;
    const char* assumed = std::getenv("PADLUME_MODERN_STANDBY");
    if (assumed && assumed[0] == '1') return modern_ = true;
    // The SDK names the three bytes after FastSystemS4 Hiberboot,
    // WakeAlarmPresent and AoAc; MinGW's header calls them spare2.
    SYSTEM_POWER_CAPABILITIES caps{};
    modern_ = CallNtPowerInformation(SystemPowerCapabilities, nullptr, 0, &caps, sizeof(caps)) == kStatusSuccess &&
              caps.spare2[2] != 0;
    return modern_;
  }

 private:
  bool known_ = false;
  bool modern_ = false;
};

PowerState* Current = nullptr;

}  // namespace

PowerState& DefaultPowerState() {
  static WindowsPowerState state;
  return state;
}

PowerState* SetPowerState(PowerState* state) {
  PowerState* previous = &CurrentPowerState();
  Current = state;
  return previous;
}

PowerState& CurrentPowerState() { return Current ? *Current : DefaultPowerState(); }
