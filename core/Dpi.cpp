#include "core/Dpi.h"

#include "core/rules/DpiScale.h"

namespace {

// The per-monitor calls exist from Windows 8.1 (shcore) and 10 (user32);
// they are looked up by name so that the program still starts on Windows 7.
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

GetDpiForMonitorFn MonitorDpiCall() {
  static const auto call = [] {
    HMODULE shcore = LoadLibraryW(L"shcore.dll");  // kept for the life of the process
    return shcore ? reinterpret_cast<GetDpiForMonitorFn>(GetProcAddress(shcore, "GetDpiForMonitor")) : nullptr;
  }();
  return call;
}

GetDpiForWindowFn WindowDpiCall() {
  static const auto call =
      reinterpret_cast<GetDpiForWindowFn>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow"));
  return call;
}

}  // namespace

uint32_t SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<uint32_t>(dpi) : kDesignDpi;
}

uint32_t DpiOfMonitor(HMONITOR monitor) {
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
  UINT x = 0, y = 0;
  if (auto call = MonitorDpiCall(); call && monitor && SUCCEEDED(call(monitor, kEffectiveDpi, &x, &y)) && y > 0)
    return y;
  return SystemDpi();
}

uint32_t DpiOfWindow(HWND hwnd) {
  if (auto call = WindowDpiCall(); call && hwnd) {
    if (const UINT dpi = call(hwnd)) return dpi;
  }
  return DpiOfMonitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
}

uint32_t PrimaryMonitorDpi() { return DpiOfMonitor(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)); }

uint32_t DpiAtPoint(POINT point) { return DpiOfMonitor(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST)); }
