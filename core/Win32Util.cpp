/*
 * Implements the shared Win32 helpers: ANSI code-page conversion, message boxes that are held or
 * refused while the screen is locked, message pumping and waits, a performance-counter clock, the
 * window base class's message routing, and cached fonts and icons. ShowMessage reads
 * function-local statics (the sink, the open count, the stop flag, the held queue) and the global
 * LockState; held messages only appear once ShowHeldMessages is called after an unlock. BaseWindow
 * links each window to its object through GWLP_USERDATA, set at WM_NCCREATE and cleared by Destroy
 * or at WM_NCDESTROY, so later messages fall through to DefWindowProcW.
 */
#include "core/Win32Util.h"

#include "core/ProgramQuit.h"
#include "core/rules/DpiScale.h"
#include "core/rules/LockGuard.h"
#include "core/rules/LockState.h"

#include <map>
#include <vector>

const wchar_t* const kAppTitle = L"Ovix PC Lock";

// Two passes: the first call, with no buffer, returns the byte count, and the second fills a
// string of exactly that size. Passing the length instead of -1 keeps embedded NULs and adds no
// terminator. Empty input returns at once, so the API is never called with a zero length.
std::string ToAnsi(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int n =
      WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The same two-pass conversion in the other direction.
std::wstring FromAnsi(const std::string& bytes) {
  if (bytes.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

const AnsiCodec& SystemAnsiCodec() {
  static const AnsiCodec codec{ToAnsi, FromAnsi};
  return codec;
}

namespace {
MessageSink& CurrentSink() {
  static MessageSink sink;
  return sink;
}

int& OpenMessages() {
  static int open = 0;
  return open;
}

bool& MessagesStopped() {
  static bool stopped = false;
  return stopped;
}

struct HeldMessage {
  HWND owner;
  std::wstring text, caption;
  UINT flags;
};

// Messages that came while the screen was locked, in their order.
std::vector<HeldMessage>& HeldMessages() {
  static std::vector<HeldMessage> held;
  return held;
}

// Locking and unlocking count as locked too, so nothing shows during a transition.
bool LockUp() { return LockState.IsLocked || LockState.LockTransition; }

// Example: MB_YESNO | MB_ICONQUESTION masks to MB_YESNO and gets IDNO. Every other box type gets
// IDCANCEL, including a plain MB_OK.
int NegativeAnswer(UINT flags) { return (flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDCANCEL; }
}  // namespace

int MessagesShowing() { return OpenMessages(); }

void StopShowingMessages() { MessagesStopped() = true; }

int ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
  // Once stopped, even a plain message is dropped rather than held, and it returns IDCANCEL.
  if (MessagesStopped()) return NegativeAnswer(flags);
  if (LockUp()) {
    // Nothing comes above the lock. A plain message waits for the unlock; a
    // question asked now has no one to answer it and gets its "no".
    if ((flags & MB_TYPEMASK) != MB_OK) return NegativeAnswer(flags);
    HeldMessages().push_back({owner, text, caption, flags});
    return IDOK;
  }
  // The counter wraps the sink as well as the box, and the destructor lowers it even when the sink
  // throws.
  struct Showing {
    Showing() { ++OpenMessages(); }
    ~Showing() { --OpenMessages(); }
  } showing;
  if (CurrentSink()) return CurrentSink()(owner, text, caption, flags);
  // An owner destroyed while its message was held is dropped, and the box is shown without an
  // owner.
  return MessageBoxW(owner && IsWindow(owner) ? owner : nullptr, text.c_str(), caption.c_str(), flags);
}

void ShowHeldMessages() {
  // Each is taken off the list before it shows: a lock that comes while one
  // is open holds what follows again.
  while (!HeldMessages().empty() && !LockUp()) {
    // Copied before the erase, because erasing invalidates a reference to the front element.
    const HeldMessage next = HeldMessages().front();
    HeldMessages().erase(HeldMessages().begin());
    ShowMessage(next.owner, next.text, next.caption, next.flags);
  }
}

int HeldMessageCount() { return static_cast<int>(HeldMessages().size()); }

int ShowMessage(const std::wstring& text, const std::wstring& caption, UINT flags) {
  return ShowMessage(nullptr, text, caption, flags);
}

// Passing the returned sink back in restores the previous behaviour.
MessageSink SetMessageSink(MessageSink sink) { return std::exchange(CurrentSink(), std::move(sink)); }

void PumpPendingMessages() {
  MSG msg;
  // Messages posted while earlier ones are dispatched are handled in the same loop. A quit this
  // program posted is posted again and ends the loop, so the caller's own message loop still
  // receives it.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      if (!ProgramQuitPosted()) continue;  // another program's quit is dropped
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void SleepAnsweringSentMessages(DWORD ms) {
  const DWORD start = GetTickCount();
  // The elapsed time uses unsigned subtraction, so a GetTickCount wraparound still gives the right
  // difference. Each wait covers only the time left. Example: with ms = 500 and a sent message at
  // 200, the next wait is 300.
  for (DWORD elapsed = 0; elapsed < ms; elapsed = GetTickCount() - start) {
    if (MsgWaitForMultipleObjectsEx(0, nullptr, ms - elapsed, QS_SENDMESSAGE, 0) != WAIT_OBJECT_0) continue;
    MSG msg;
    // PM_QS_SENDMESSAGE with PM_NOREMOVE delivers the sent messages and leaves posted messages and
    // input in the queue.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

bool PointerMovedSinceLastMove() {
  static bool seen = false;
  static POINT last{};
  const DWORD pos = GetMessagePos();
  // The casts to short keep negative coordinates on monitors to the left of or above the primary
  // one. The first call always reports a move.
  const POINT now{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
  const bool moved = !seen || now.x != last.x || now.y != last.y;
  seen = true;
  last = now;
  return moved;
}

int64_t SystemEffectClock::NowMs() {
  LARGE_INTEGER frequency{}, count{};
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0 || !QueryPerformanceCounter(&count))
    return static_cast<int64_t>(GetTickCount64());
  // The count is divided by ticks per millisecond. Example: a frequency of 10,000,000 gives
  // 10,000, so a count of 25,000,000 is 2500 ms. Below 1000 Hz the divisor is clamped to 1.
  return count.QuadPart / (frequency.QuadPart / 1000 > 0 ? frequency.QuadPart / 1000 : 1);
}

BaseWindow::~BaseWindow() { Destroy(); }

void BaseWindow::Destroy() {
  if (hwnd_) {
    HWND h = hwnd_;
    // Cleared before DestroyWindow, so the messages sent during destruction do not reach
    // HandleMessage. When this runs from the destructor, the derived object is already gone.
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    DestroyWindow(h);
  }
}

bool BaseWindow::CreateWindowOf(const wchar_t* className, DWORD exStyle, DWORD style, const wchar_t* title, int x,
                                int y, int width, int height, HWND parent, HMENU menu, HICON icon, HBRUSH background) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  // The icon and background apply only at the first registration. A later call for the same class
  // name with other values leaves the class as it is.
  if (!GetClassInfoExW(instance, className, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &BaseWindow::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = icon;
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    if (!RegisterClassExW(&wc)) return false;
  }
  CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menu, instance, this);
  // Success is judged by hwnd_, which WindowProc sets at WM_NCCREATE. A window destroyed during
  // creation has it cleared at WM_NCDESTROY and reports false.
  return hwnd_ != nullptr;
}

LRESULT BaseWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

LRESULT CALLBACK BaseWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  BaseWindow* self = nullptr;
  // WM_NCCREATE carries the `this` passed to CreateWindowExW. Messages that arrive before it find
  // no pointer and go to DefWindowProcW.
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    self = static_cast<BaseWindow*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<BaseWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // While locked no window obeys a command, a menu or a close request, whoever sends it.
  if (RefusedWhileLocked(LockState, msg, wParam, lParam)) return RefusedMessageResult(msg);
  const LRESULT result = self->HandleMessage(msg, wParam, lParam);
  // This runs after HandleMessage, so the object still sees WM_NCDESTROY before it is unlinked.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
  }
  return result;
}

HFONT DialogFont(uint32_t dpi) {
  // 14 pixels at 96 DPI: at 12 a CJK face falls back to coarse embedded
  // bitmaps and Chinese glyphs come out broken.
  static std::map<uint32_t, UniqueFont> fonts;
  if (dpi == 0) dpi = kDesignDpi;
  // operator[] adds an empty entry for a new DPI. If CreateFontIndirectW fails, the entry stays
  // empty and creation is tried again on the next call.
  UniqueFont& font = fonts[dpi];
  if (!font) {
    LOGFONTW lf{};
    lf.lfHeight = FontHeightForDpi(-14, dpi);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    wcscpy(lf.lfFaceName, L"Arial");
    font.reset(CreateFontIndirectW(&lf));
  }
  return font.get();
}

HICON LoadAppIcon(int size) {
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

HICON SharedAppIcon(int size) {
  static std::map<int, HICON> icons;
  HICON& icon = icons[size];
  // A failed load leaves a null entry that is retried on the next call. The cached icons are never
  // destroyed.
  if (!icon) icon = LoadAppIcon(size);
  return icon;
}

FileVersion GetProgramVersion() {
  FileVersion v;
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16) /* RT_VERSION */);
  if (!res) return v;
  HGLOBAL data = LoadResource(nullptr, res);
  const DWORD size = SizeofResource(nullptr, res);
  if (!data || size == 0) return v;
  std::vector<char> copy(static_cast<const char*>(LockResource(data)),
                         static_cast<const char*>(LockResource(data)) + size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&info), &len) && info) {
    v.Major = HIWORD(info->dwFileVersionMS);
    v.Minor = LOWORD(info->dwFileVersionMS);
    // The high word of dwFileVersionLS is not read: Revision is the fourth part of the version. If
    // any step fails, the result stays all zeros.
    v.Revision = LOWORD(info->dwFileVersionLS);
  }
  return v;
}
