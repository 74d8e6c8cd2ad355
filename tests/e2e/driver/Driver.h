#pragma once
// Helpers for end-to-end tests: start and stop the real programs, wait for
// their windows and message boxes, press buttons, send real keyboard and
// mouse input, read pixels and save screenshots. Runs under Wine and on
// Windows alike.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Win32Util.h"

namespace e2e {

// Folder of the running test program (the programs under test lie beside it), with a trailing backslash.
std::wstring BinDir();
// Folder for screenshots (created on first use), with a trailing backslash.
std::wstring ScreenshotDir();

// Polls `condition` until it holds or the time runs out. True when it held.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs, int pollMs = 20);

// A started program. The destructor ends it if it still runs.
class Program {
 public:
  Program() = default;
  Program(Program&& other) noexcept;
  Program& operator=(Program&& other) noexcept;
  ~Program();
  // Starts BinDir() + exeName with the argument text (may be empty).
  static Program Start(const std::wstring& exeName, const std::wstring& args = L"");
  // Starts a whole command line as the shell does for a Run value (program path and arguments).
  static Program StartCommandLine(const std::wstring& commandLine);
  bool Started() const { return static_cast<bool>(process_); }
  DWORD Pid() const { return pid_; }
  bool Running() const;
  // Waits for the process to end. True when it ended in time.
  bool WaitExit(int timeoutMs) const;
  // The exit code once it has ended; nullopt before.
  std::optional<DWORD> ExitCode() const;
  void Kill();

 private:
  UniqueKernelHandle process_;
  DWORD pid_ = 0;
};

// Ends every process whose image name is exeName (for example "Padlume.exe").
void KillAll(const wchar_t* exeName);
// OpenProcess, and when refused, again after rewriting the process's DACL
// as its owner may (Padlume's processes deny terminate and the like). Null on failure.
HANDLE OpenProcessAsOwner(DWORD pid, DWORD access);
// Starts a Unix program through Wine (application: its path under Z:, for
// example L"Z:\\bin\\sh"). It runs outside Wine's process list and cannot be
// waited on: the caller waits for what it leaves behind (a file, a screen size).
bool StartUnixProgram(const wchar_t* application, std::wstring commandLine);
// The ids of the running processes with that image name.
std::vector<DWORD> ProcessIds(const wchar_t* exeName);
// The ids of the process's threads.
std::vector<DWORD> ThreadIdsOf(DWORD pid);
// Every top-level window of the process (pid 0: of every process), shown or
// hidden, and with messageOnlyToo its message-only windows.
std::vector<HWND> AllWindowsOf(DWORD pid, bool messageOnlyToo = false);
// Sends the message to each top-level window of the process in turn, as the
// system broadcasts WM_POWERBROADCAST; returns once every handler has returned.
void SendToWindowsOf(DWORD pid, UINT msg, WPARAM wParam, LPARAM lParam);

// A visible top-level window of the process with the class and/or title (null = any).
HWND FindTopWindow(DWORD pid, const wchar_t* className, const wchar_t* title);
HWND WaitTopWindow(DWORD pid, const wchar_t* className, const wchar_t* title, int timeoutMs);
// All visible top-level windows of a process (pid 0: of every process).
std::vector<HWND> TopWindows(DWORD pid);

std::wstring WindowText(HWND hwnd);
std::wstring ClassName(HWND hwnd);
// The middle of a window on the screen.
POINT CenterOf(HWND hwnd);
// A point of a window's client area on the screen.
POINT ClientPoint(HWND hwnd, int x, int y);
// Waits until the window's thread takes messages again. Under Wine, hiding a
// top-level window (a message box, a dialog, the cover after an unlock) keeps
// its thread busy for up to two seconds; input sent meanwhile can be merged or lost.
bool WaitResponsive(HWND hwnd, int timeoutMs = 10000);

struct MessageBoxInfo {
  HWND hwnd = nullptr;
  std::wstring caption;
  std::wstring text;
  explicit operator bool() const { return hwnd != nullptr; }
};
// The first message box (dialog class #32770 with a static text) of the process.
MessageBoxInfo FindMessageBox(DWORD pid);
MessageBoxInfo WaitMessageBox(DWORD pid, int timeoutMs);
// Presses a dialog button by its command id (IDOK, IDYES, IDNO, IDCANCEL).
void PressButton(HWND dialog, int id);
// Answers a message box and waits until it is gone.
bool AnswerMessageBox(const MessageBoxInfo& box, int id, int timeoutMs = 5000);
// The first message box of any running process with that image name.
MessageBoxInfo WaitMessageBoxOf(const wchar_t* exeName, int timeoutMs);
// A message box of the process with the caption and text, once it is shown.
MessageBoxInfo WaitMessage(DWORD pid, const std::wstring& caption, const std::wstring& text, int timeoutMs);

// Real input through SendInput.
void KeyDown(WORD vk);
void KeyUp(WORD vk);
void KeyChord(const std::vector<WORD>& keys);  // press in order, release in reverse
void KeyPress(WORD vk);                        // down and up
void TypeText(const std::wstring& text);       // each character as a Unicode key stroke
void MouseMoveTo(int x, int y);
void MouseDown(int x, int y, bool right = false);
void MouseUp(int x, int y, bool right = false);
void Click(int x, int y, bool right = false);
// Presses at the first point, moves through the others in small steps and releases at the last.
void Drag(const std::vector<POINT>& points, int stepPixels = 6, int stepDelayMs = 4);
// Lets the system deliver what was sent (a short message pump and yield).
void Settle(int ms = 50);

// Screen reading.
COLORREF ScreenPixel(int x, int y);
// A rectangle of the screen.
struct Region {
  int x, y, w, h;
};
Region RegionOf(HWND window);  // its window rectangle
// A rectangle of the screen as 0x00RRGGBB pixels, row by row.
std::vector<uint32_t> Capture(const Region& r);
// Mean absolute difference per colour channel (0..255).
double MeanDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);
// Saves the whole screen as ScreenshotDir() + name (a .png name). True when written.
// Under Wine, reading the screen back from inside misses layered windows that
// the compositing manager blends (the pattern window); SaveScreenAsSeen takes
// the picture of the X display instead (ImageMagick's import, started as a
// Unix program), and falls back to SaveScreenshot elsewhere.
bool SaveScreenshot(const std::wstring& name);
bool SaveScreenAsSeen(const std::wstring& name);

// ---- files ----------------------------------------------------------------
std::wstring ProgramFolderFile(const std::wstring& name);  // BinDir() + name
std::wstring TempFile(const std::wstring& name);           // %TEMP%\name
bool FileExists(const std::wstring& path);
// The whole file; nullopt when it cannot be opened.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes);
bool WriteFileText(const std::wstring& path, const std::string& bytes);
// A BMP file's pixels as 0x00RRGGBB, row by row from the top; width and height set.
std::optional<std::vector<uint32_t>> ReadBitmapFile(const std::wstring& path, int& width, int& height);
// Starts GDI+ once for the whole test program.
void EnsureGdiPlus();

// Text for failure messages.
std::string Utf8(const std::wstring& text);

}  // namespace e2e
