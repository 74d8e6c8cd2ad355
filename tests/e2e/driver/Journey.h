#pragma once
// Helpers for the user journeys: the machine a user starts from (the
// configuration file and the registry), a stand-in desktop with the shell
// windows a lock hides, the running Padlume and its windows, the lock
// screen's geometry, the tray icon and its menu, the settings dialog's
// controls, and comparisons of what the screen shows.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/rules/ConfigRecord.h"
#include "lockscreen/rules/GridModel.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/PadlumeApp.h"

namespace journey {

// ---- the machine -----------------------------------------------------------
// (The configuration file and the program's registry values: PadlumeApp.h.)

// The record a first run sets: the defaults and the default 3 x 3 pattern, signed.
ConfigRecord DefaultConfig();

// The Run value "Ovix PC Lock", cut and trimmed; empty when missing.
std::wstring StartupRunValue();
void DeleteStartupRunValue();

struct Policy {
  const wchar_t* key;
  const wchar_t* name;
};
// DisableTaskmgr, HideFastUserSwitching, NoClose, NoLogoff.
extern const Policy kPolicies[4];
// The REG_DWORD number, or -1 when the value is missing or not a number.
int32_t PolicyValue(const Policy& policy);
void SetPolicyValue(const Policy& policy, int32_t value);
// "DisableTaskmgr=1 HideFastUserSwitching=1 ..." for failure messages.
std::string PolicySummary();
bool AllPoliciesAre(int32_t value);

// The state every journey starts from: no Padlume running, no policy value
// set, not a first run, no start-up entry, a signed configuration file with
// the given record.
void PrepareMachine(const ConfigRecord& record);
// After a journey: no Padlume left, no policy value set, no start-up entry.
void CleanUpMachine();

// ---- the desktop ------------------------------------------------------------

// A thread of the test that owns stand-ins for the shell's windows (desktop
// icons "Progman"/"ShellDll_DefView", start button "Button"; the taskbar is
// Wine's own "Shell_TrayWnd" when there is one) and a green window the user
// "works" in, below the tray area, so that the opening and closing blinds can
// be told from the desktop.
class Desktop {
 public:
  Desktop();
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  HWND DesktopIcons() const { return icons_; }
  HWND Taskbar() const { return FindWindowW(L"Shell_TrayWnd", nullptr); }
  HWND StartButton() const { return button_; }
  HWND Work() const { return work_; }

  // Every shell window visible / hidden.
  bool ShellShown() const;
  bool ShellHidden() const;
  std::string ShellSummary() const;
  void ShowShell();
  void HideShell();  // what a lock that never ended leaves behind

  // Clicks the work window, which makes it the foreground window (hotkeys
  // reach the system only while a window has the focus).
  void Activate();

 private:
  void Run();
  std::thread thread_;
  DWORD threadId_ = 0;
  HWND progman_ = nullptr, icons_ = nullptr, button_ = nullptr, work_ = nullptr;
  HANDLE ready_ = nullptr;
};

// The green of the work window, which covers the screen below the tray area.
bool IsDesktopGreen(COLORREF c);

// ---- the program -------------------------------------------------------------

// (Its windows, found by their classes: CoverWindow, PatternWindow and TrayForm of PadlumeApp.h.)

// Starts Padlume.exe once no other runs and Wine's tray has dropped the icon
// of any killed one, so that the icon on the screen is this program's.
e2e::Program StartPadlume(const std::wstring& args = L"");
// The same with a whole command line, as Windows runs a Run value.
e2e::Program StartPadlumeCommandLine(const std::wstring& commandLine);

bool IsLocked(DWORD pid);    // cover and pattern window both shown
bool IsUnlocked(DWORD pid);  // both loaded, both hidden
// Loaded: cover and pattern window exist (hidden) and the tray icon is shown.
bool WaitReady(DWORD pid, int timeoutMs);
bool WaitLocked(DWORD pid, int timeoutMs);
bool WaitUnlocked(DWORD pid, int timeoutMs);
std::string LockSummary(DWORD pid);

// Lock with Win+A from the work window.
void PressLockHotkey(Desktop& desktop);

// ---- the tray ---------------------------------------------------------------------

// The tray icon of the tray form (uID 0) is registered with the shell.
bool TrayIconShown(HWND trayForm);
// Screen point of the tray icon: Shell_NotifyIconGetRect where the system
// has it, else the single icon in Wine's own tray window.
std::optional<POINT> TrayIconPoint(HWND trayForm);
bool ClickTrayIcon(HWND trayForm, bool right);
// The pop-up menu (#32768) of the process once it is shown.
HWND WaitPopupMenu(DWORD pid, int timeoutMs);
// Tray menu items reached with the arrow keys from no selection.
enum class TrayItem { Lock = 1, Settings = 2, About = 3, AutoLock = 4, Exit = 5 };
// Right-clicks the icon, waits for the menu and picks the item with the keyboard.
// `beforeChoosing` runs while the menu is open (for a screenshot).
bool ChooseTrayItem(DWORD pid, TrayItem item, const std::function<void()>& beforeChoosing = nullptr);

// ---- the lock screen -------------------------------------------------------------

// A rectangle of the screen.
struct Region {
  int x, y, w, h;
};

int ScreenWidth();
int ScreenHeight();
// The lock window's and the dialogs' dot tables for a grid size (0 = 3 x 3).
GridLayout Layout(int gridSize = 0);
// A pattern as a hand draws it: the dot centres on the screen, and the
// square of each dot, to see it taken.
struct PatternPath {
  std::vector<POINT> centres;
  std::vector<Region> dots;
};
// The dots on the lock window.
PatternPath LockPath(const GridLayout& layout, const std::vector<int>& dots);
// Screen point halfway between two dots of the lock window (on the line joining them).
POINT LockMidpoint(const GridLayout& layout, int a, int b);
// The dots on a 320-pixel dialog picture.
PatternPath DialogPath(HWND picture, const GridLayout& layout, const std::vector<int>& dots);

// Presses on the first dot and drags through the others without releasing,
// at a hand's pace. With `watchDots` it stays on each dot until the screen
// shows it taken (up to 1.5 s), as a user does; without, it only rests a
// moment (for input that is meant to be ignored). `onDot` runs with the
// index of each dot once it is reached, the button still held (for a screenshot).
void PressAndDrag(const PatternPath& path, bool watchDots = true,
                  const std::function<void(std::size_t)>& onDot = nullptr);
void Release(const PatternPath& path);
// Presses, drags through the dots and releases on the last.
void DrawPattern(const PatternPath& path, bool watchDots = true);

// The two pattern colours on the screen (0xFF003FFF blue, 0xFFFF0000 red).
bool IsPatternBlue(COLORREF c);
bool IsPatternRed(COLORREF c);
std::string Describe(COLORREF c);

// A rectangle of the screen as 0x00RRGGBB pixels, row by row.
std::vector<uint32_t> Capture(const Region& r);
// Mean absolute difference per colour channel (0..255).
double MeanDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);
// The built-in background picture as the cover shows it (stretched to the
// screen), cut to the region; empty when it cannot be made.
std::vector<uint32_t> ExpectedCover(const Region& r);
// The region around the pattern panel (the dots, not the clock lines).
Region PanelRegion(const GridLayout& layout);

// Which alarm picture is on the screen, from the middle of its lamp.
enum class AlarmPicture { None, Red, Blue };
AlarmPicture AlarmPictureShown(const GridLayout& layout);
// The line "系统已被锁定，距离解锁还剩 N 秒" below the picture.
Region CountdownRegion();

// Watches a left and a right pixel of one blind band while `changed` turns
// true for each; the blinds sweep each band from its left edge to the right.
struct BandWatch {
  bool leftChanged = false, rightChanged = false;
  int leftMs = -1, rightMs = -1;  // when each changed, from the start of the watch
  bool sawHalf = false;           // a sample with the left pixel changed and the right not
};
BandWatch WatchBand(const std::function<bool(COLORREF)>& changed, int timeoutMs);

// ---- dialogs ------------------------------------------------------------------------

// A child window (at any depth) of the class whose text is exactly `text`.
HWND FindChild(HWND parent, const wchar_t* className, const std::wstring& text);
// A visible child whose client area is w x h pixels (the 320-pixel pictures).
HWND FindPicture(HWND parent, int w, int h);
// The combo box on the same row as the label with the text.
HWND ComboBesideLabel(HWND dialog, const std::wstring& label);
std::vector<HWND> Children(HWND parent, const wchar_t* className);
POINT CentreOf(HWND hwnd);
void ClickWindow(HWND hwnd);
// Clicks the tab of a tab strip in another process.
bool ClickTab(HWND tab, int index);
// Opens a drop-down list with a click and walks to the item with the arrow keys.
bool ChooseComboItem(HWND combo, int index);
// The text of a control of another process (an edit box, the chosen item of a list).
std::wstring ControlText(HWND control);
// The file name box of a common file dialog.
HWND FileNameEdit(HWND fileDialog);
// A message box of the process with the caption and text, once it is shown.
e2e::MessageBoxInfo WaitMessage(DWORD pid, const std::wstring& caption, const std::wstring& text, int timeoutMs);

// ---- files ----------------------------------------------------------------------------

std::wstring TempFile(const std::wstring& name);
// A BMP file's pixels as 0x00RRGGBB, row by row from the top; width and height set.
std::optional<std::vector<uint32_t>> ReadBitmapFile(const std::wstring& path, int& width, int& height);

// Text for failure messages.
std::string Utf8(const std::wstring& text);

}  // namespace journey
