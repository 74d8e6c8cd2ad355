// PadlumeTool: repairs what an abnormal end of a lock left behind and
// switches locking at log-on in Safe Mode on or off. A known switch runs its
// action and ends; anything else shows FrmMain.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tool/FrmMain.h"
#include "tool/ToolActions.h"
#include "tool/rules/ToolSwitch.h"

namespace {

// The tool runs with administrator rights: a DLL it loads by name comes from
// the system folder only, never from its own folder or the current one,
// where a user may have put one. Looked up at run time (Windows 7 has it
// only with update KB2533623); without it the current folder at least is
// left out. The DLLs loaded before this point are the system's known DLLs
// (see the imports of the tool's file, checked by a test); VERSION.dll is
// delay-loaded (CMakeLists.txt) and the common controls loaded by name.
void LoadDllsFromTheSystemFolderOnly() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto setDefault =
      kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(
                   reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
             : nullptr;
  if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

// The common controls (version 6, as the manifest asks) are loaded here, once
// the search is limited, rather than imported: the loader would look for
// COMCTL32.dll beside the tool before its first line runs.
void InitCommonControlsFromTheSystem() {
  using InitCommonControlsExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  HMODULE comctl = LoadLibraryW(L"comctl32.dll");
  const auto init = comctl ? reinterpret_cast<InitCommonControlsExFn>(
                                 reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")))
                           : nullptr;
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  if (init) init(&controls);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int showCommand) {
  LoadDllsFromTheSystemFolderOnly();
  // A switch's exit code: 0 when it did what was asked, 1 when not.
  switch (ParseToolSwitch(commandLine ? std::wstring(commandLine) : std::wstring())) {
    case ToolSwitch::Fix:
      FixRestrictions();
      return 0;
    case ToolSwitch::Enable:
      return SetSafeModeLock(true) ? 0 : 1;
    case ToolSwitch::Disable:
      return SetSafeModeLock(false) ? 0 : 1;
    case ToolSwitch::None:
      break;
  }

  InitCommonControlsFromTheSystem();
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
