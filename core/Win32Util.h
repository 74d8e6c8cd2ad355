#pragma once
// Small Win32 helpers shared by both programs: RAII owners for handles,
// text conversion to and from the system ANSI code page, the message-box
// seam, the pumping of pending messages, and a base for window classes.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/rules/ConfigRecord.h"
#include "core/rules/EffectTimeline.h"

// ---- text --------------------------------------------------------------
std::string ToAnsi(const std::wstring& text);     // CP_ACP, embedded NULs kept
std::wstring FromAnsi(const std::string& bytes);  // CP_ACP, embedded NULs kept
const AnsiCodec& SystemAnsiCodec();

// ---- message boxes -----------------------------------------------------
// Every message the program shows goes through ShowMessage. Tests that run
// shell code in-process replace the sink to record messages instead of
// blocking on a modal box. Returns the button pressed (IDOK, IDYES, ...).
using MessageSink = std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags)>;
int ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags);
int ShowMessage(const std::wstring& text, const std::wstring& caption, UINT flags);
// Installs a sink; returns the previous one. An empty sink restores MessageBoxW.
MessageSink SetMessageSink(MessageSink sink);
// While the screen is locked (or locking or unlocking) nothing is shown: a
// plain message (MB_OK) is held and answered IDOK, a question answered with
// its "no" (IDNO, IDCANCEL). ShowHeldMessages shows the held ones, in their
// order, once the lock is gone; HeldMessageCount says how many wait.
void ShowHeldMessages();
int HeldMessageCount();
// The number of messages open now (nested ones count each).
int MessagesShowing();
// From now on (the program is ending) no message is shown: ShowMessage
// returns IDNO for a yes/no question and IDCANCEL otherwise.
void StopShowingMessages();

// The program's title, the caption of every message box that names no other.
extern const wchar_t* const kAppTitle;  // "Ovix PC Lock"

// ---- messages and waits ------------------------------------------------
// Dispatches the window messages already waiting, once (DoEvents).
void PumpPendingMessages();
// Waits `ms` while still answering the messages other threads and programs
// send (the guard asks the locked program whether it answers); posted
// messages and input wait until after.
void SleepAnsweringSentMessages(DWORD ms);

// True when the pointer of the mouse message being handled stands somewhere
// else than at the previous mouse move any of the program's windows saw.
// Windows (and Wine) send a mouse move without any movement when the window
// under a still pointer changes, for example when the pattern window fades
// out and the cover comes to lie under the pointer: that is not user input.
bool PointerMovedSinceLastMove();

// The effects' clock on the system's performance counter.
class SystemEffectClock : public EffectClock {
 public:
  int64_t NowMs() override;
  void Sleep(int ms) override { ::Sleep(static_cast<DWORD>(ms)); }
};

// ---- RAII owners -------------------------------------------------------
template <typename H, typename Deleter>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(H h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, H{})) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, H{});
    }
    return *this;
  }
  H get() const { return h_; }
  explicit operator bool() const { return h_ != H{}; }
  H release() { return std::exchange(h_, H{}); }
  void reset(H h = H{}) {
    if (h_ != H{}) Deleter()(h_);
    h_ = h;
  }

 private:
  H h_{};
};

struct KernelHandleDeleter {
  void operator()(HANDLE h) const {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};
struct RegKeyDeleter {
  void operator()(HKEY k) const { RegCloseKey(k); }
};
struct GdiObjectDeleter {
  void operator()(HGDIOBJ o) const { DeleteObject(o); }
};
struct MemDcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
struct IconDeleter {
  void operator()(HICON i) const { DestroyIcon(i); }
};
struct MenuDeleter {
  void operator()(HMENU m) const { DestroyMenu(m); }
};
struct HookDeleter {
  void operator()(HHOOK h) const { UnhookWindowsHookEx(h); }
};
struct ModuleDeleter {
  void operator()(HMODULE m) const { FreeLibrary(m); }
};
struct WindowDeleter {
  void operator()(HWND w) const { DestroyWindow(w); }
};

using UniqueKernelHandle = UniqueHandle<HANDLE, KernelHandleDeleter>;
using UniqueRegKey = UniqueHandle<HKEY, RegKeyDeleter>;
using UniqueGdiObject = UniqueHandle<HGDIOBJ, GdiObjectDeleter>;
using UniqueBitmap = UniqueHandle<HBITMAP, GdiObjectDeleter>;
using UniqueFont = UniqueHandle<HFONT, GdiObjectDeleter>;
using UniqueBrush = UniqueHandle<HBRUSH, GdiObjectDeleter>;
using UniqueMemDc = UniqueHandle<HDC, MemDcDeleter>;
using UniqueIcon = UniqueHandle<HICON, IconDeleter>;
using UniqueMenu = UniqueHandle<HMENU, MenuDeleter>;
using UniqueHook = UniqueHandle<HHOOK, HookDeleter>;
using UniqueModule = UniqueHandle<HMODULE, ModuleDeleter>;
using UniqueWindow = UniqueHandle<HWND, WindowDeleter>;

// A window's DC, released against the window it came from.
class WindowDc {
 public:
  explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  ~WindowDc() {
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// An object selected into a DC, put back on destruction.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
  ~SelectedObject() {
    if (dc_ && old_) SelectObject(dc_, old_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// ---- window classes ----------------------------------------------------
// Base for the program's windows: `this` is caught at WM_NCCREATE and every
// later message goes to HandleMessage. Subclassing the window afterwards
// (SetWindowLongPtr with GWLP_WNDPROC) keeps working, as the replacement
// calls back into WindowProc.
class BaseWindow {
 public:
  virtual ~BaseWindow();
  HWND hwnd() const { return hwnd_; }

 protected:
  BaseWindow() = default;
  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;

  // Registers the class once (the name must be unique per derived class) and creates the window.
  bool CreateWindowOf(const wchar_t* className, DWORD exStyle, DWORD style, const wchar_t* title, int x, int y,
                      int width, int height, HWND parent = nullptr, HMENU menu = nullptr, HICON icon = nullptr,
                      HBRUSH background = nullptr);
  virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void Destroy();

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

// The font of every dialog at a DPI (96: the design size). One font per DPI,
// made on first use and kept for the life of the process.
HFONT DialogFont(uint32_t dpi = 96);

// Loads the program icon (icon group 1) at the given size; the caller owns it.
HICON LoadAppIcon(int size);
// The program icon at the given size, loaded on first use and shared for the
// life of the process (window classes and WM_SETICON of dialogs opened again
// and again); never destroyed by a caller.
HICON SharedAppIcon(int size);

// The version of the running program file as major, minor, revision.
struct FileVersion {
  int Major = 0, Minor = 0, Revision = 0;
};
FileVersion GetProgramVersion();
