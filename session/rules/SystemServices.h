#pragma once
// Portable parts of the small system services: idle time, the start-up Run
// value, and the name of a refused Windows 9x system.
#include <cstdint>
#include <string>

// Whole seconds between the last input and now, both GetTickCount values in
// milliseconds. The difference is taken as an unsigned 32-bit count, so it
// survives the counter's wrap after 49.7 days; halves round to even.
int32_t IdleSecondsFromTicks(uint32_t nowMs, uint32_t lastInputMs);

// The Run value "Ovix PC Lock" as the start-up lock option sees it.
class RunValueStore {
 public:
  virtual ~RunValueStore() = default;
  virtual std::wstring Read() = 0;  // already cut at the first NUL and trimmed; "" when missing
  virtual void Write(const std::wstring& command) = 0;
  virtual void Delete() = 0;
};

// Makes the Run value hold `command` (enable) or not. Returns 1 when the value
// holds the command afterwards, else 0. A value that already matches the
// request is not written; disabling leaves a different command line in place.
// The unquoted form of a quoted command (see UnquotedStartupLockCommand), which
// an earlier version wrote, counts as the program's own: enabling replaces it
// and disabling removes it.
int32_t ApplyStartupLock(bool enable, const std::wstring& command, RunValueStore& store);

// The command the Run value holds: the program's full path in quotes (the
// installer's folder has blanks), a blank, "/StartupLock".
std::wstring StartupLockCommand(const std::wstring& appPath, const std::wstring& exeName);

// "\"<path>\" rest" as "<path> rest", the form an earlier version wrote; a
// command that does not start with a quoted path comes back as it is.
std::wstring UnquotedStartupLockCommand(const std::wstring& command);

// "Microsoft Windows 98 " + service-pack text + " (Build n)" for the Windows 9x
// platform's minor version (0, 10, 90; any other gives no system name).
std::wstring Windows9xName(uint32_t minorVersion, const std::wstring& servicePack, uint32_t buildNumber);
