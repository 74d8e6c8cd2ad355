#pragma once
// The end-to-end vocabulary for Padlume.exe and PadlumeTool.exe: the state
// they start from (configuration file, registry values, policy values), one
// way to start each, one way to tell whether Padlume is locked, its tray icon
// and menu, a window of the test's own that holds the keyboard focus so that
// hotkeys arrive, and one way to draw a pattern with the mouse.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/rules/ConfigRecord.h"
#include "lockscreen/rules/GridModel.h"
#include "tests/e2e/driver/Driver.h"

namespace e2e {

extern const wchar_t* const kPadlumeExe;  // "Padlume.exe"
extern const wchar_t* const kToolExe;     // "PadlumeTool.exe"

// ---- configuration file ---------------------------------------------------
std::wstring PadlumeConfigPath();  // %APPDATA%\Brevane\OvixPLS.cfg
// The record a first run sets: the defaults and the default 3 x 3 pattern, signed.
ConfigRecord DefaultConfig();
// DefaultConfig without automatic locking, monitor-off, fading or effects
// (so that idle time cannot lock during a test).
ConfigRecord QuietConfig();
// Writes the record as its 566 file bytes (system ANSI code page).
bool WriteConfig(const ConfigRecord& record);
// Writing or deleting the file also deletes its last good copy (".good" beside it).
bool WriteConfigBytes(const std::vector<uint8_t>& bytes);
std::optional<std::vector<uint8_t>> ReadConfigBytes();
// The file decoded (an empty record when it cannot be read).
ConfigRecord ReadConfig();
void DeleteConfig();

// ---- registry ---------------------------------------------------------------
// Values read and written directly (not through the programs' own helpers),
// machine keys in the native view, where 64-bit Windows keeps them.
struct RawRegValue {
  DWORD type = 0;
  std::vector<BYTE> data;
};
std::optional<RawRegValue> ReadRegRaw(HKEY root, const wchar_t* subKey, const wchar_t* name);
// nullopt deletes the value.
void WriteRegRaw(HKEY root, const wchar_t* subKey, const wchar_t* name, const std::optional<RawRegValue>& value);
// A REG_SZ value cut at its first NUL; nullopt when missing or of another type.
std::optional<std::wstring> RegText(HKEY root, const wchar_t* subKey, const wchar_t* name);
void SetRegText(HKEY root, const wchar_t* subKey, const wchar_t* name, const std::optional<std::wstring>& value);

// Keeps a value as it is now and puts it back (or deletes it again) on destruction.
class SavedRegValue {
 public:
  SavedRegValue(HKEY root, const wchar_t* subKey, const wchar_t* name);
  ~SavedRegValue();
  SavedRegValue(const SavedRegValue&) = delete;
  SavedRegValue& operator=(const SavedRegValue&) = delete;

 private:
  HKEY root_;
  std::wstring subKey_, name_;
  std::optional<RawRegValue> saved_;
};

extern const wchar_t* const kAppSubKey;       // SOFTWARE\Ovix PC Lock\System (HKCU)
extern const wchar_t* const kRunSubKey;       // Software\Microsoft\Windows\CurrentVersion\Run (HKCU)
extern const wchar_t* const kWinlogonSubKey;  // SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon (HKLM)

// HKCU\SOFTWARE\Ovix PC Lock\System; nullopt deletes the value.
void SetAppValue(const wchar_t* name, const std::optional<std::wstring>& value);
std::optional<std::wstring> AppValue(const wchar_t* name);

// The Run value "Ovix PC Lock", cut and trimmed; empty when missing.
std::wstring StartupRunValue();
void DeleteStartupRunValue();

// The policy values a lock sets and an unlock clears (each in its own key):
// DisableTaskmgr, HideFastUserSwitching, NoClose, NoLogoff.
extern const wchar_t* const kPolicyNames[4];
// The REG_DWORD number, or -1 when the value is missing or not a number.
int32_t PolicyValue(const wchar_t* name);
void SetPolicyValue(const wchar_t* name, int32_t value);
// "DisableTaskmgr=1 HideFastUserSwitching=1 ..." for failure messages.
std::string PolicySummary();
bool AllPoliciesAre(int32_t value);
// The lock's record of what the values held put back (ClearLockPolicies),
// then every policy value 0 and no record: what a lock then finds, and what
// an unlock puts back.
void ResetPolicyValues();

// ---- the lock's windows ------------------------------------------------------
// The classes of the windows a lock shows: the cover, the pattern window and its
// panel layer, the other monitors' covers.
bool IsLockWindowClass(const std::wstring& cls);
// The guard process `guardPid` watches: it has made the cover it holds ready
// for a relock (hidden until a kill). Before that, a killed lock stays
// uncovered until the guard has started.
bool GuardReady(DWORD guardPid);
// The running guard (the owner of the guard's covers, hidden ones too) and
// the running program (the owner of its link window to the guard); 0: none.
DWORD GuardPid();
DWORD ProgramPid();
// A visible window of the program that is not part of the lock (a dialog, a
// menu, a message box) as `class "text"`, or empty.
std::wstring StrayWindow(DWORD pid);

// ---- the machine ------------------------------------------------------------
// The state a test starts from: no Padlume or tool running, not a first run
// (no FirstRun value), every policy value 0, no start-up entry, and a
// configuration file with the record.
bool PrepareMachine(const ConfigRecord& record = QuietConfig());
// After a test: no Padlume or tool left, every policy value 0, no start-up
// entry, no mouse button left pressed.
void CleanUpMachine();

// ---- starting the programs ----------------------------------------------------
// What StartPadlume waits for before it returns.
enum class Await {
  Nothing,   // returns once the process is created (a message or dialog comes first)
  TrayIcon,  // and its icon is in the notification area
};
// Ends every Padlume, waits until Wine's tray has dropped the icon of a killed
// one (so that the icon on the screen is the new program's), and starts
// Padlume.exe with the arguments. With Await::TrayIcon it waits up to 15 s for
// the icon (a first-run or lost-configuration message keeps it away: set the
// state first); whether it came is for the test to check.
Program StartPadlume(const std::wstring& args = L"", Await await = Await::TrayIcon);
// The same with a whole command line, as Windows runs a Run value.
Program StartPadlumeCommandLine(const std::wstring& commandLine, Await await = Await::Nothing);
// Starts PadlumeTool.exe with the arguments (no other tool runs then).
Program StartTool(const std::wstring& args = L"");

// ---- Padlume's windows and its lock ----------------------------------------------
HWND TrayForm(DWORD pid);       // the hidden "Ovix PC Lock" window that owns the icon
HWND CoverWindow(DWORD pid);    // the cover, visible or not
HWND PatternWindow(DWORD pid);  // the pattern window, visible or not
// After a release on the pattern window: waits until the program has taken
// the release up and judged the pattern (its key is derived on a thread of
// its own while the window answers). False on timeout.
bool WaitPatternJudged(HWND pattern, int timeoutMs = 20000);
// The record as written by an older version (plain dots) and taken over by
// the program: every byte of the record the same but the pattern, which is
// now a verifier.
bool TakenOver(const std::optional<std::vector<uint8_t>>& file, const std::vector<uint8_t>& written);

// Locked: the cover and the pattern window are both shown. (The pattern
// window may be faded out; it is still shown.)
bool IsLocked(DWORD pid);
// Unlocked: the cover and the pattern window are both loaded and both hidden.
bool IsUnlocked(DWORD pid);
// Waits until the lock sequence has run to its end: locked, the policy values
// set (DisableTaskmgr = 1) and the pattern window, shown last, is the foreground window.
bool WaitLocked(DWORD pid, int timeoutMs);
// Waits until the unlock has run to its end: unlocked and the program answers again.
bool WaitUnlocked(DWORD pid, int timeoutMs);
// Loaded: the tray form, the cover and the pattern window exist and the tray icon is shown.
bool WaitReady(DWORD pid, int timeoutMs);
// The state of each window, for failure messages.
std::string LockSummary(DWORD pid);

// ---- notification area --------------------------------------------------------
// Icon windows in Wine's own tray window, left to right.
std::vector<HWND> TrayIconWindows();
// The single icon of the tray, or null when there is none (or more than one).
HWND SingleTrayIcon();
// The tray icon of the tray form (uID 0) is registered with the shell.
bool TrayIconShown(HWND trayForm);
// Screen point of the tray icon: Shell_NotifyIconGetRect where the system
// has it, else the single icon in Wine's own tray window.
std::optional<POINT> TrayIconPoint(HWND trayForm);
bool ClickTrayIcon(HWND trayForm, bool right);
// The texts of the balloons shown from the notification area now. Wine's
// tray shows a balloon as a balloon tooltip window (of its own process) a
// moment after the icon asked for it, and answers WM_GETTEXT with its text.
std::vector<std::wstring> ShownTrayBalloons();
// Waits for a shown balloon whose text holds `part`; its whole text, or nullopt.
std::optional<std::wstring> WaitTrayBalloon(const std::wstring& part, int timeoutMs);
// The owner's notice after an unlock that followed wrong patterns, as it
// reads for `count` of them, the last judged between the local times `from`
// and `to` (its minute is either one's), and the alarm gone off or not.
bool IsAttemptsNotice(const std::wstring& text, int count, bool alarm, const SYSTEMTIME& from, const SYSTEMTIME& to);

// The items of the tray menu, as reached with the arrow keys from no selection.
enum class TrayItem { Lock = 1, Settings = 2, About = 3, AutoLock = 4, Exit = 5 };
// Right-clicks the icon and waits for the menu (#32768) of the process; null when it did not open.
HWND OpenTrayMenu(DWORD pid);
// Picks an item of the open menu with the keyboard and waits until the menu is gone.
bool PickTrayItem(HWND menu, TrayItem item);
// Closes the open menu with Esc.
bool CloseTrayMenu(HWND menu);
// Opens the menu and picks the item; `beforeChoosing` runs while the menu is open (for a screenshot).
bool ChooseTrayItem(DWORD pid, TrayItem item, const std::function<void()>& beforeChoosing = nullptr);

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
  FocusWindow(const FocusWindow&) = delete;
  FocusWindow& operator=(const FocusWindow&) = delete;
  HWND hwnd() const { return window_.get(); }
  // Brings it to the foreground again (after another window took the focus).
  void Activate();

 private:
  UniqueWindow window_;
};

// Win+<key> through real input.
void PressWinKey(WORD key);

// ---- patterns -------------------------------------------------------------------

// The default pattern of a 3 x 3 grid.
extern const std::vector<int> kDefaultPattern;  // 7 4 1 5 9 6 3

int ScreenWidth();
int ScreenHeight();
// The lock window's and the dialogs' dot tables for a grid size (0 = 3 x 3) on this screen.
GridLayout Layout(int gridSize = 0);

// A pattern as a hand draws it: the points on the screen (dot centres), and
// for each the square of its dot, to see it taken. A path may have no
// squares (a press between dots): it cannot be watched then.
struct PatternPath {
  std::vector<POINT> centres;
  std::vector<Region> dots;
};
// The dots on the lock window.
PatternPath LockPath(const GridLayout& layout, const std::vector<int>& dots);
// Screen point halfway between two dots of the lock window (on the line joining them).
POINT LockMidpoint(const GridLayout& layout, int a, int b);
// The dots on a 320-pixel dialog picture (the verification dialog's, the settings' reset picture),
// shown at the dialog's DPI (the picture's client width over 320).
PatternPath DialogPath(HWND picture, const GridLayout& layout, const std::vector<int>& dots);

// How a drag goes from dot to dot.
enum class Pace {
  // Stays on each dot until the screen shows it taken (up to 1.5 s), as a
  // user does. Mouse moves that queue up while a window redraws are merged
  // into one, and a dot crossed within a merged move is not taken.
  WatchDots,
  // Only rests a moment on each dot (for input meant to be ignored, or a
  // screen that shows nothing).
  Steady,
};
// Rests on the first point until the pointer is there (a late move must not
// reach the window in the middle of the drag), presses, and moves through the
// others in small steps without releasing. `onDot` runs with the index of
// each dot once it is reached, the button still held (for a screenshot).
void PressAndDrag(const PatternPath& path, Pace pace = Pace::WatchDots,
                  const std::function<void(std::size_t)>& onDot = nullptr);
void Release(const PatternPath& path);
// Presses, drags through the dots and releases on the last.
void DrawPattern(const PatternPath& path, Pace pace = Pace::WatchDots);

}  // namespace e2e
