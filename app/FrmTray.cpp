// FrmTray: never shown; it owns the tray icon, the pop-up menu and the two icon pictures.
#include "app/FrmTray.h"

#include <algorithm>

#include "app/Forms.h"
#include "app/ModHook.h"
#include "app/ModMain.h"
#include "app/ModSysTray.h"
#include "core/rules/ProgramText.h"
#include "app/LockController.h"
#include "core/rules/LockGuard.h"
#include "core/rules/LockState.h"

#include "resources/resource.h"

namespace {

const wchar_t* const kAutoLockOffCaption = L"禁用自动锁定";  // shown while automatic locking is on
const wchar_t* const kAutoLockOnCaption = L"启用自动锁定";   // shown while it is off

// The small-icon size the notification area asks for: the system's
// small-icon metric (at the system DPI in a DPI-aware process), or the one at
// the taskbar's own DPI where the system tells it (Windows 10 1607 and
// later) and that is larger, as for a program Windows does not tell its DPI.
int TrayIconSize() {
  int size = GetSystemMetrics(SM_CXSMICON);
  using MetricsForDpi = int(WINAPI*)(int, UINT);
  using DpiForWindow = UINT(WINAPI*)(HWND);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  const auto metricsForDpi = reinterpret_cast<MetricsForDpi>(GetProcAddress(user32, "GetSystemMetricsForDpi"));
  const auto dpiForWindow = reinterpret_cast<DpiForWindow>(GetProcAddress(user32, "GetDpiForWindow"));
  if (HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr); taskbar && metricsForDpi && dpiForWindow) {
    if (const UINT dpi = dpiForWindow(taskbar)) size = std::max(size, metricsForDpi(SM_CXSMICON, dpi));
  }
  return size > 0 ? size : 16;
}

// The tray icon at the size the notification area asks for; the program icon
// when the resource is missing (a test program's resources).
HICON LoadTrayIcon(int resourceId) {
  const int size = TrayIconSize();
  HICON icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  return icon ? icon : LoadAppIcon(size);
}

}  // namespace

std::unique_ptr<FrmTray> FrmTray::Create() {
  std::unique_ptr<FrmTray> form(new FrmTray());
  form->normalIcon_.reset(LoadTrayIcon(IDI_TRAY_NORMAL));
  form->offIcon_.reset(LoadTrayIcon(IDI_TRAY_OFF));
  if (!form->CreateWindowOf(L"PadlumeFrmTray", WS_EX_TOOLWINDOW, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, kAppTitle,
                            CW_USEDEFAULT, CW_USEDEFAULT, 120, 60, nullptr, nullptr, form->normalIcon_.get())) {
    return nullptr;
  }
  SendMessageW(form->hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(form->normalIcon_.get()));

  const wchar_t* const captions[kItemCount] = {
      L"快速锁定电脑              Win + A",
      L"设置                      Win + C",
      L"关于Ovix电脑锁",
      nullptr,
      kAutoLockOffCaption,
      nullptr,
      L"退出",
  };
  form->trayMenu_.reset(CreatePopupMenu());
  for (int i = 0; i < kItemCount; ++i) {
    if (captions[i]) {
      AppendMenuW(form->trayMenu_.get(), MF_STRING, static_cast<UINT_PTR>(kFirstItemId + i), captions[i]);
    } else {
      AppendMenuW(form->trayMenu_.get(), MF_SEPARATOR, static_cast<UINT_PTR>(kFirstItemId + i), nullptr);
    }
  }

  // Form_Load
  Tray::TaskbarCreatedMsg = RegisterWindowMessageW(L"TaskbarCreated");
  AddTrayIcon(form.get(), form->TrayMenu());
  ShowTrayTip();
  return form;
}

FrmTray::~FrmTray() {
  // Form_Unload
  RemoveTrayIcon();
  Destroy();
}

void FrmTray::ToggleAutoLock() {
  if (LockState.AutoLockDisabled) {
    SetTrayIcon(NormalIcon());
    ModifyMenuW(TrayMenu(), kFirstItemId + kAutoLock, MF_BYCOMMAND | MF_STRING, kFirstItemId + kAutoLock,
                kAutoLockOffCaption);
  } else {
    SetTrayIcon(OffIcon());
    ModifyMenuW(TrayMenu(), kFirstItemId + kAutoLock, MF_BYCOMMAND | MF_STRING, kFirstItemId + kAutoLock,
                kAutoLockOnCaption);
  }
  LockState.AutoLockDisabled = !LockState.AutoLockDisabled;
}

void FrmTray::SubMenu_Click(int index) {
  // A menu opened before the lock, or a command sent by another program: refused while locked.
  if (CommandsRefused(LockState)) return;
  switch (index) {
    case kLock:
      LockScreen(true, false);
      break;
    case kSettings:
      ShowFrmVerify();
      break;
    case kAbout:
      ShowFrmAbout();
      break;
    case kAutoLock:
      if (App::Forms.Tray) App::Forms.Tray->ToggleAutoLock();
      break;
    case kExit:
      ExitProgram();
      break;
    default:
      break;
  }
}

LRESULT FrmTray::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      // Not a window the user sees; the program ends from the menu only.
      return 0;
    case WM_COMMAND: {
      const int index = static_cast<int>(LOWORD(wParam)) - kFirstItemId;
      if (index >= 0 && index < kItemCount) {
        SubMenu_Click(index);
        return 0;  // the exit item has unloaded this form
      }
      break;
    }
    default:
      break;
  }
  return BaseWindow::HandleMessage(msg, wParam, lParam);
}
