// Hotkeys Win+A and Win+C on the cover window, and the cover's subclass
// procedure, which also puts the tray icon back after the shell restarts.
#include "app/ModHook.h"

#include "app/AwayLock.h"
#include "app/Forms.h"
#include "app/FrmTray.h"
#include "app/ModSysTray.h"
#include "core/Win32Util.h"
#include "core/rules/ProgramText.h"
#include "app/LockController.h"
#include "core/rules/LockState.h"

HWND Hotkeys::HotkeyWindow = nullptr;
WNDPROC Hotkeys::PrevWndProc = nullptr;
std::array<int32_t, 2> Hotkeys::HotkeyIds{};
UINT Tray::TaskbarCreatedMsg = 0;

namespace {

struct HotkeyEntry {
  const wchar_t* AtomName;
  UINT Modifier;
  UINT Key;
};
constexpr HotkeyEntry kHotkeys[2] = {
    {L"NewMacroForActiveLock", MOD_WIN, 'A'},
    {L"NewMacroForConfigure", MOD_WIN, 'C'},
};

// An atom (0xC000..0xFFFF) read as a signed 16-bit number, widened with its sign.
int32_t WidenAtom(ATOM atom) { return static_cast<int32_t>(static_cast<int16_t>(atom)); }

}  // namespace

void InstallHotkeys(HWND window) {
  Hotkeys::HotkeyWindow = window;
  for (std::size_t i = 0; i < 2; ++i) {
    Hotkeys::HotkeyIds[i] = WidenAtom(GlobalAddAtomW(kHotkeys[i].AtomName));
    // Another program may hold the key: then this hotkey simply never arrives.
    RegisterHotKey(Hotkeys::HotkeyWindow, Hotkeys::HotkeyIds[i], kHotkeys[i].Modifier, kHotkeys[i].Key);
  }
  if (Hotkeys::HotkeyWindow) {
    Hotkeys::PrevWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Hotkeys::HotkeyWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HotkeyWindowProc)));
  }
}

void RemoveHotkeys() {
  for (std::size_t i = 0; i < 2; ++i) {
    UnregisterHotKey(Hotkeys::HotkeyWindow, Hotkeys::HotkeyIds[i]);
    if (Hotkeys::HotkeyIds[i] != 0) GlobalDeleteAtom(static_cast<ATOM>(Hotkeys::HotkeyIds[i] & 0xFFFF));
    Hotkeys::HotkeyIds[i] = 0;
  }
  if (Hotkeys::HotkeyWindow && Hotkeys::PrevWndProc) {
    SetWindowLongPtrW(Hotkeys::HotkeyWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Hotkeys::PrevWndProc));
  }
  Hotkeys::PrevWndProc = nullptr;
  Hotkeys::HotkeyWindow = nullptr;
}

LRESULT CALLBACK HotkeyWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (Tray::TaskbarCreatedMsg != 0 && msg == Tray::TaskbarCreatedMsg) {
    // The shell restarted: its notification area is empty again.
    RemoveTrayIcon();
    if (App::Forms.Tray) AddTrayIcon(App::Forms.Tray.get(), App::Forms.Tray->TrayMenu());
    ShowTrayTip();
    return 0;
  }
  switch (msg) {
    case WM_HOTKEY: {
      if (LockState.IsLocked || LockState.LockTransition) return 0;
      const int32_t id = static_cast<int32_t>(wParam);
      if (id == Hotkeys::HotkeyIds[0]) LockScreen(true, false);
      if (id == Hotkeys::HotkeyIds[1]) ShowFrmVerify();
      return 0;
    }
    case WM_POWERBROADCAST:
    case WM_WTSSESSION_CHANGE:
      if (App::Forms.Lock && App::Forms.Lock->AwayMessage(msg, wParam, lParam)) return AwayMessageResult(msg);
      break;
    case WM_NULL:
    case WM_ACTIVATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
      return 0;
    default:
      break;
  }
  if (!Hotkeys::PrevWndProc) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return CallWindowProcW(Hotkeys::PrevWndProc, hwnd, msg, wParam, lParam);
}
