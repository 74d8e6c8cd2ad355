// Entry of Padlume.exe: Main prepares everything, then the program lives in
// the message loop of its forms until ExitProgram ends it.
#include <windows.h>

#include "app/Forms.h"
#include "app/Guard.h"
#include "app/ModMain.h"
#include "core/Win32Util.h"
#include "session/FrmAbout.h"
#include "session/FrmVerify.h"
#include "session/GuardState.h"
#include "session/rules/GuardRules.h"

namespace {

// Keyboard navigation (Tab, Enter, Esc) in the modeless dialogs of this module.
bool IsDialogKeyMessage(MSG& msg) {
  for (HWND dialog : {Forms.Verify ? Forms.Verify->hwnd() : nullptr, Forms.About ? Forms.About->hwnd() : nullptr}) {
    if (dialog && (msg.hwnd == dialog || IsChild(dialog, msg.hwnd))) return IsDialogMessageW(dialog, &msg) != FALSE;
  }
  return false;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
  const std::wstring arguments = commandLine ? commandLine : L"";
  if (const auto programPid = ParseGuardArgument(arguments)) return RunGuard(*programPid);
  if (IsQuitArgument(arguments)) {
    StandDownGuard();
    return 0;
  }
  if (!Main(commandLine)) return 0;
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogKeyMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
