// The notification-area icon of FrmTray and its mouse messages.
#include "app/ModSysTray.h"

#include <shellapi.h>

#include "app/FrmTray.h"
#include "app/SingleInstance.h"
#include "core/rules/ProgramText.h"
#include "app/LockController.h"
#include "core/rules/LockGuard.h"
#include "core/rules/LockState.h"

namespace {

NOTIFYICONDATAW TrayData{};
FrmTray* TrayForm = nullptr;
HMENU TrayPopup = nullptr;
HWND SubclassedWindow = nullptr;
WNDPROC PrevTrayWndProc = nullptr;

void PrepareRecord(HWND window) {
  TrayData.cbSize = NOTIFYICONDATAW_V1_SIZE;  // the record without the balloon fields
  TrayData.hWnd = window;
  TrayData.uID = 0;
  TrayData.uCallbackMessage = TrayCallbackMsg;
}

}  // namespace

void AddTrayIcon(FrmTray* form, HMENU menu) {
  TrayForm = form;
  TrayPopup = menu;
  HWND window = form ? form->hwnd() : nullptr;
  if (window && !PrevTrayWndProc) {
    SubclassedWindow = window;
    PrevTrayWndProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TrayWindowProc)));
  }
  PrepareRecord(window);
  TrayData.hIcon = form ? (LockState.AutoLockDisabled ? form->OffIcon() : form->NormalIcon()) : nullptr;
  TrayData.uFlags = NIF_MESSAGE | NIF_ICON;
  Shell_NotifyIconW(NIM_ADD, &TrayData);
}

void RemoveTrayIcon() {
  TrayData.uFlags = 0;
  Shell_NotifyIconW(NIM_DELETE, &TrayData);
  if (SubclassedWindow && PrevTrayWndProc) {
    SetWindowLongPtrW(SubclassedWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PrevTrayWndProc));
  }
  SubclassedWindow = nullptr;
  PrevTrayWndProc = nullptr;
}

void SetTrayTip(const std::wstring& text) {
  // szTip holds 64 characters with its terminating NUL.
  const std::wstring tip = text.substr(0, kTrayTipLength);
  lstrcpynW(TrayData.szTip, tip.c_str(), static_cast<int>(sizeof(TrayData.szTip) / sizeof(wchar_t)));
  TrayData.uFlags = NIF_TIP;
  Shell_NotifyIconW(NIM_MODIFY, &TrayData);
}

void ShowTrayTip() {
  const FileVersion v = GetProgramVersion();
  SetTrayTip(LockState.AutoLockWaits ? AutoLockWaitingTipText(v.Major, v.Minor) : TrayTipText(v.Major, v.Minor));
}

void ShowTrayBalloon(const std::wstring& title, const std::wstring& text) {
  // The record with the balloon fields, for this call only.
  NOTIFYICONDATAW balloon = TrayData;
  balloon.cbSize = NOTIFYICONDATAW_V2_SIZE;
  balloon.uFlags = NIF_INFO;
  lstrcpynW(balloon.szInfo, text.c_str(), static_cast<int>(sizeof(balloon.szInfo) / sizeof(wchar_t)));
  lstrcpynW(balloon.szInfoTitle, title.c_str(), static_cast<int>(sizeof(balloon.szInfoTitle) / sizeof(wchar_t)));
  balloon.uTimeout = 30000;  // the longest the shell keeps it up (newer systems decide for themselves)
  balloon.dwInfoFlags = NIIF_WARNING;
  Shell_NotifyIconW(NIM_MODIFY, &balloon);
}

BOOL SetTrayIcon(HICON icon) {
  TrayData.hIcon = icon;
  TrayData.uFlags = NIF_ICON;
  return Shell_NotifyIconW(NIM_MODIFY, &TrayData);
}

LRESULT CALLBACK TrayWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == LockRequestMessage()) {
    // A second start with "/StartupLock": lock (nothing while already locked).
    LockScreen(true, true);
    return 0;
  }
  if (msg == TrayCallbackMsg) {
    // While locked the tray icon neither locks again nor opens its menu.
    if (CommandsRefused(LockState)) return 0;
    switch (static_cast<UINT>(lParam)) {
      case WM_LBUTTONUP:
        LockScreen(true, false);
        break;
      case WM_RBUTTONUP: {
        // The owner must be in the foreground, or the menu stays open after a click elsewhere.
        SetForegroundWindow(hwnd);
        POINT at{};
        GetCursorPos(&at);
        const UINT command =
            TrackPopupMenu(TrayPopup, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, hwnd, nullptr);
        PostMessageW(hwnd, WM_NULL, 0, 0);
        // The form may be gone after the action (exit): nothing of it is used below.
        if (command != 0) FrmTray::SubMenu_Click(static_cast<int>(command) - FrmTray::kFirstItemId);
        break;
      }
      default:
        break;
    }
    return 0;
  }
  if (!PrevTrayWndProc) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return CallWindowProcW(PrevTrayWndProc, hwnd, msg, wParam, lParam);
}
