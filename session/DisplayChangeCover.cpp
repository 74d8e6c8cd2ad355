#include "session/DisplayChangeCover.h"

#include "session/DisplayWatch.h"

namespace {

constexpr wchar_t kClassName[] = L"PadlumeDisplayChangeCover";
// While the black window is up, and for a second after a change of the
// system's video device map, the layout is read every 10 ms; otherwise at a
// message to the watch's window (WM_DISPLAYCHANGE on Windows) or at the
// latest every 250 ms. Reading the layout costs several calls to the
// system each time; reading it every 10 ms all the lock long kept a few per
// cent of a core busy.
constexpr DWORD kCoveredPollMs = 10;
constexpr DWORD kQuietPollMs = 250;

// Signals `event` at the next change under the video device map (the
// system writes it when the displays change); false when it cannot be watched.
bool WatchVideoDeviceMap(HKEY key, HANDLE event) {
  return key && RegNotifyChangeKeyValue(key, TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, event,
                                        TRUE) == ERROR_SUCCESS;
}

LRESULT CALLBACK BlackCoverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      return 0;  // goes with its thread only
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;  // the keyboard stays with the pattern window
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

void RegisterBlackCover() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = BlackCoverProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);  // fails harmlessly when registered by an earlier watch
}

}  // namespace

void DisplayChangeCover::Start(HWND notify, const DisplayLayout& fitted) {
  Fitted(fitted);
  if (thread_.joinable()) return;
  notify_ = notify;
  stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!stop_) return;
  thread_ = std::thread([this] { Watch(); });
}

void DisplayChangeCover::Fitted(const DisplayLayout& fitted) {
  std::lock_guard<std::mutex> hold(mutex_);
  fitted_ = fitted;
}

void DisplayChangeCover::Stop() {
  if (!thread_.joinable()) return;
  SetEvent(stop_.get());
  thread_.join();
  stop_.reset();
}

void DisplayChangeCover::Watch() {
  RegisterBlackCover();
  UniqueWindow window(CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName, L"", WS_POPUP, 0,
                                      0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
  if (!window) return;
  window_ = window.get();
  HKEY opened = nullptr;
  RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\VIDEO", 0, KEY_NOTIFY, &opened);
  UniqueRegKey videoMap(opened);
  UniqueKernelHandle changed(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  bool watching = changed && WatchVideoDeviceMap(videoMap.get(), changed.get());
  const HANDLE waits[] = {stop_.get(), changed.get()};
  bool shown = false;
  DisplayLayout coveredFor;
  // The device map changes in several writes, and the layout the system reports may follow the first of them
  // a little later: after a change the layout is read every 10 ms for a while.
  constexpr DWORD kAfterChangeMs = 1000;
  DWORD changedAt = GetTickCount() - kAfterChangeMs;
  for (;;) {
    const bool soon = shown || GetTickCount() - changedAt < kAfterChangeMs;
    const DWORD woke =
        MsgWaitForMultipleObjects(watching ? 2 : 1, waits, FALSE, soon ? kCoveredPollMs : kQuietPollMs, QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) break;
    // Watched again before the layout is read, so a change from here on is not missed.
    if (woke == WAIT_OBJECT_0 + 1) {
      watching = WatchVideoDeviceMap(videoMap.get(), changed.get());
      changedAt = GetTickCount();
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    const DisplayLayout now = CurrentDisplayLayout();
    DisplayLayout fitted;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      fitted = fitted_;
    }
    if (NeedsRefit(fitted, now)) {
      if (shown && now == coveredFor) continue;
      // Over every monitor, above the lock, without taking the activation.
      SetWindowPos(window.get(), HWND_TOPMOST, now.virtualLeft, now.virtualTop, now.virtualWidth, now.virtualHeight,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
      shown = true;
      coveredFor = now;
      PostMessageW(notify_, WM_DISPLAYCHANGE, 32, MAKELPARAM(now.primaryWidth, now.primaryHeight));
    } else if (shown) {
      SetWindowPos(window.get(), nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
      shown = false;
    }
  }
  window_ = nullptr;
}
