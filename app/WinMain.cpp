// Entry of Padlume.exe: Main prepares everything, then the program lives in
// the message loop of its forms until ExitProgram ends it.
#include <windows.h>

#include "app/Forms.h"
#include "app/Guard.h"
#include "app/ModMain.h"
#include "core/ProgramQuit.h"
#include "core/Win32Util.h"
#include "session/FrmAbout.h"
#include "session/FrmVerify.h"
#include "settings/FrmConfig.h"
#include "session/rules/GuardRules.h"

namespace {

// How long "/Quit" waits for a locked program to be unlocked.
constexpr unsigned long kQuitWaitMs = 5000;

// Keyboard navigation (Tab, Enter, Esc) in the modeless dialogs (the settings
// opened after the verification are modeless too; at the first start they run their own loop).
bool IsDialogKeyMessage(MSG& msg) {
  for (HWND dialog : {App::Forms.Verify ? App::Forms.Verify->hwnd() : nullptr,
                      App::Forms.About ? App::Forms.About->hwnd() : nullptr,
                      App::Forms.Config ? App::Forms.Config->hwnd() : nullptr}) {
    if (dialog && (msg.hwnd == dialog || IsChild(dialog, msg.hwnd))) return IsDialogMessageW(dialog, &msg) != FALSE;
  }
  return false;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
  const std::wstring arguments = commandLine ? commandLine : L"";
  if (const auto guard = ParseHandoff(arguments, kGuardSwitch)) return RunGuard(*guard);
  // The uninstaller's stand-down: the running program ends once it is not locked.
  if (IsQuitArgument(arguments)) return QuitRunningProgram(kQuitWaitMs);
  // Started by the guard: the handles it handed over come first.
  const auto handoff = ParseHandoff(arguments, kGuardedSwitch);
  if (Main(handoff ? handoff->rest.c_str() : arguments.c_str(), handoff)) {
    MSG msg{};
    for (;;) {
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got < 0) break;
      if (got == 0) {
        if (ProgramQuitPosted()) break;
        continue;  // a quit posted by another program: the program goes on
      }
      if (IsDialogKeyMessage(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // No handler runs any more: the forms can go.
  FinishExit();
  return 0;
}
