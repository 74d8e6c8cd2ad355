// PadlumeTool: repairs what an abnormal end of a lock left behind and
// switches locking at log-on in Safe Mode on or off. A known switch runs its
// action and ends; anything else shows FrmMain.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tool/FrmMain.h"
#include "tool/ToolActions.h"
#include "tool/rules/ToolSwitch.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int showCommand) {
  switch (ParseToolSwitch(commandLine ? std::wstring(commandLine) : std::wstring())) {
    case ToolSwitch::Fix:
      FixRestrictions();
      return 0;
    case ToolSwitch::Enable:
      SetSafeModeLock(true);
      return 0;
    case ToolSwitch::Disable:
      SetSafeModeLock(false);
      return 0;
    case ToolSwitch::None:
      break;
  }

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  std::unique_ptr<FrmMain> form = FrmMain::Create(showCommand);
  if (!form) return 1;

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (form->hwnd() && IsDialogMessageW(form->hwnd(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
