#pragma once
// The end-to-end tests of the lock: a configuration file written before the
// start, the real Padlume.exe started locked, its cover and pattern window,
// whether the lock holds, and a second program of the test's own that plays
// the window trying to get past the lock.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/rules/ConfigRecord.h"
#include "lockscreen/rules/GridModel.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/PadlumeApp.h"

namespace e2e {

// The settings a test runs with; the rest are the program's defaults.
struct LockSettings {
  uint8_t gridSize = 0;
  std::vector<int32_t> pattern = {7, 4, 1, 5, 9, 6, 3};
  int32_t alertThreshold = 3;
  int32_t alertMode = 1;
  bool effects = false;
  bool lockKeyboard = false;
  bool disconnectNetwork = false;
  int32_t autoHideSeconds = 0;
  int32_t autoLockSeconds = 0;
  int32_t monitorOffSeconds = 0;
};

ConfigRecord ConfigOf(const LockSettings& settings);
int32_t ConfigAlertMode();  // from the file; -1 when unreadable

// Padlume.exe started for one test (ended by the destructor).
class Padlume {
 public:
  // Prepares the machine with the settings (PrepareMachine) and starts the program; with `locked` it starts with
  // /StartupLock and waits (up to 15 s) until it is locked (e2e::WaitLocked).
  static Padlume Start(const LockSettings& settings, bool locked = true);
  // Ends the program and undoes what a lock left behind (policy values,
  // hidden shell windows), as the program's own exit would.
  ~Padlume();
  Padlume() = default;
  Padlume(Padlume&&) = default;
  const GridLayout& Layout() const { return layout_; }
  Program& process() { return program_; }
  DWORD Pid() const { return program_.Pid(); }

  HWND Cover() const;    // visible cover, or null
  HWND Pattern() const;  // visible pattern window, or null
  // e2e::IsLocked, e2e::WaitLocked and e2e::WaitUnlocked of this program.
  bool IsLocked() const;
  bool WaitLocked(int timeoutMs = 10000) const;
  bool WaitUnlocked(int timeoutMs = 10000) const;

  // The lock holds: cover and pattern window shown, the pattern window is the
  // foreground window, and every sample point of every monitor hits one of
  // the program's windows.
  bool LockHolds(std::wstring* why = nullptr) const;
  bool WaitLockHolds(int timeoutMs, std::wstring* why = nullptr) const;

  // The dots on the lock window (LockPath).
  PatternPath Path(const std::vector<int>& dots) const;
  // Draws the pattern at a steady pace (e2e::DrawPattern) and waits until
  // the program's thread has taken it up.
  void DrawPattern(const std::vector<int>& dots) const;
  void WaitIdle(int timeoutMs = 5000) const;  // the program's thread answers messages again

 private:
  Program program_;
  GridLayout layout_;
};

// Colours of one display pixel taken `count` times about `intervalMs` apart,
// as the X display shows them (layered windows blended), read by a shell
// loop around ImageMagick's import. Empty when that is not possible.
std::vector<COLORREF> SampleDisplayPixel(POINT where, int count, int intervalMs);

// Sample points spread over every monitor.
std::vector<POINT> MonitorSamplePoints();
int MonitorCount();

// A window of another process (this test program started again with
// --intruder) that takes the foreground, makes itself topmost and counts
// the keys it receives.
class Intruder {
 public:
  static Intruder Start(const RECT& where);
  Intruder() = default;
  ~Intruder();
  Intruder(Intruder&& other) noexcept;
  Intruder& operator=(Intruder&&) = delete;
  HWND Window() const { return window_; }
  void TakeForeground() const;  // SetForegroundWindow on itself
  void MakeTopmost() const;     // topmost, without taking the foreground
  int KeysReceived() const;     // key-down messages so far
  // Key codes whose key-down its own low-level keyboard hook saw so far; the
  // hook goes in when the program starts, so it sees only what later hooks pass on.
  std::vector<DWORD> HookKeys() const;
  std::vector<DWORD> WindowKeys() const;    // key codes of the key-down messages its window received
  void ResetKeys() const;                   // both counts
  bool IsAboveLock(HWND lockWindow) const;  // above it in the z-order

 private:
  Program program_;
  HWND window_ = nullptr;
};

// Runs the intruder side when this process was started with --intruder;
// call first thing (a static object in the test file does).
void RunIntruderIfAsked();

// Working set and private (committed) bytes of a process, in bytes; GDI and
// USER object counts (0 where the system does not count them, as under Wine).
struct MemoryUse {
  size_t workingSet = 0, privateBytes = 0;
  DWORD gdiObjects = 0, userObjects = 0;
};
MemoryUse ProcessMemory(DWORD pid);

}  // namespace e2e
