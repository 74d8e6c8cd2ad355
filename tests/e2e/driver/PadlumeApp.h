#pragma once
// Helpers for end-to-end tests of Padlume.exe: the state it starts from
// (configuration file, registry values), its windows (cover, pattern window,
// tray form), the tray icon in Wine's notification area, and a window of the
// test's own that holds the keyboard focus so that hotkeys arrive.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "core/rules/ConfigRecord.h"
#include "tests/e2e/driver/Driver.h"

namespace e2e {

extern const wchar_t* const kPadlumeExe;  // "Padlume.exe"

// ---- configuration file ---------------------------------------------------
std::wstring PadlumeConfigPath();  // %APPDATA%\Brevane\OvixPLS.cfg
// A good record: the defaults, the default 3 x 3 pattern, signature 20001,
// and no automatic locking or monitor-off (so that idle time cannot lock during a test).
ConfigRecord QuietConfig();
// Writes the record as its 566 file bytes (system ANSI code page).
bool WriteConfig(const ConfigRecord& record);
// Writing or deleting the file also deletes its last good copy (".good" beside it).
bool WriteConfigBytes(const std::vector<uint8_t>& bytes);
std::optional<std::vector<uint8_t>> ReadConfigBytes();
void DeleteConfig();

// ---- registry ---------------------------------------------------------------
// HKCU\SOFTWARE\Ovix PC Lock\System; nullopt deletes the value.
void SetAppValue(const wchar_t* name, const std::optional<std::wstring>& value);
std::optional<std::wstring> AppValue(const wchar_t* name);
// The policy values the lock sets (HKCU ...\Policies\System or \Explorer), as numbers; -1 when missing.
int PolicyValue(const wchar_t* name);
void SetPolicyValue(const wchar_t* name, DWORD value);

// ---- the running program ------------------------------------------------------
// Ends every Padlume, starts one with the arguments and waits until its tray icon is there.
// A first-run or lost-configuration message would keep the icon from being checked: set the state first.
Program StartPadlume(const std::wstring& args = L"", bool waitForTray = true);
HWND TrayForm(DWORD pid);      // the hidden "Ovix PC Lock" window that owns the icon
HWND CoverWindow(DWORD pid);   // the cover, visible or not
HWND PatternWindow(DWORD pid); // the pattern window, visible or not
// Locked as seen from outside: the cover and the pattern window are shown.
bool LooksLocked(DWORD pid);
// Waits until the lock sequence has finished (pattern window shown, policies set).
bool WaitLocked(DWORD pid, int timeoutMs);

// ---- notification area --------------------------------------------------------
// Icon windows in Wine's own tray window, left to right.
std::vector<HWND> TrayIconWindows();
// The single icon of the tray, or null when there is none (or more than one).
HWND SingleTrayIcon();
POINT CenterOf(HWND window);
// The pixels of a window's area on the screen, row by row.
std::vector<COLORREF> CapturePixels(HWND window);
// True when the pixels are closer to `expected` than to `other` (sum of channel
// differences). Wine redraws a changed tray icon over the old one, so the
// half-transparent edge pixels never come back exactly.
bool Resembles(const std::vector<COLORREF>& pixels, const std::vector<COLORREF>& expected,
               const std::vector<COLORREF>& other);
// The tooltip the tray shows while the pointer rests on the icon ("" when none appeared).
std::wstring HoverTooltip(HWND icon, int timeoutMs = 4000);

// Saves the whole display as ScreenshotDir() + name. Under Wine it asks the X
// server (ImageMagick's import), which also sees the partly transparent layered
// windows that a screen DC inside Wine leaves out; elsewhere it is SaveScreenshot.
bool SaveDisplayScreenshot(const std::wstring& name);

// ---- focus --------------------------------------------------------------------
// A plain visible window of the test program, brought to the foreground. Wine
// hands hotkeys to a program only while one of its windows has the focus.
class FocusWindow {
 public:
  FocusWindow();
  ~FocusWindow();
  FocusWindow(const FocusWindow&) = delete;
  FocusWindow& operator=(const FocusWindow&) = delete;
  HWND hwnd() const { return hwnd_; }
  // Brings it to the foreground again (after another window took the focus).
  void Activate();

 private:
  HWND hwnd_ = nullptr;
};

// Win+<key> through real input.
void PressWinKey(WORD key);

}  // namespace e2e
