// Start-up, first run and program exit of Padlume.
#include "app/ModMain.h"

#include <windows.h>
#include <commctrl.h>

#include "core/ConfigFile.h"
#include "core/CrashDump.h"
#include "app/Forms.h"
#include "app/FrmTray.h"
#include "app/Guard.h"
#include "app/LockController.h"
#include "app/ModHook.h"
#include "core/ImageCache.h"
#include "core/ModDraw.h"
#include "core/Registry.h"
#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/ProgramText.h"
#include "lockscreen/rules/GridModel.h"
#include "session/ModAdjustPrivilege.h"
#include "session/ModFunction.h"
#include "session/ShellControl.h"
#include "session/rules/GuardRules.h"

namespace {

bool FirstRun = false;
int32_t ConfigLoadResult = 0;
bool ExitStarted = false;

// Held for the life of the process; a second start finds it and ends.
HANDLE InstanceMutex = nullptr;


// One instance per logon session, whatever folder the program was started from.
bool IsPreviousInstance() {
  InstanceMutex = CreateMutexW(nullptr, FALSE, L"Local\\Padlume.SingleInstance");
  return InstanceMutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace

bool InitProgramCommonControls() {
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof(icc);
  // Extended combo boxes, and the tab strip of the settings dialog.
  icc.dwICC = ICC_USEREX_CLASSES | ICC_TAB_CLASSES;
  return InitCommonControlsEx(&icc) != FALSE;
}

bool CheckFirstRun() {
  if (GetRegValue(kAppRegistryKey, L"FirstRun").Trimmed() != L"0") return false;
  SetRegValue(kAppRegistryKey, L"FirstRun", L"1", REG_SZ);
  return true;
}

int32_t WriteAppInfo() {
  const FileVersion v = GetProgramVersion();
  if (SetRegValue(kAppRegistryKey, L"APP_PATH", AppPath, REG_SZ) != ERROR_SUCCESS) return 0;
  return SetRegValue(kAppRegistryKey, L"APP_VER", VersionText(v.Major, v.Minor, v.Revision), REG_SZ) ==
                 ERROR_SUCCESS
             ? 1
             : 0;
}

void ApplyDefaultConfig(int32_t reason) {
  const uint8_t loadedGridSize = Config.GridSize;
  ApplyDefaultValues(Config);
  SetDefaultPattern(Config);
  // The screen values, the grid layout and the pictures were made from the
  // loaded record; make them match the defaults (warning text, 3 x 3 grid).
  InitScreenMetrics();
  if (loadedGridSize != Config.GridSize) {
    ReleaseImages();
    LoadImages();
  }
  ShowMessage(reason == 0 ? L"由于是第一次运行Ovix电脑锁，\r\n为了计算机安全，请重新设置你的解锁模式。"
                          : L"Ovix电脑锁配置文件丢失或被损坏，为了计算机安全，请重新设置你的解锁模式。",
              kAppTitle, MB_ICONWARNING);
  ShowFrmConfig(true);
  FirstRun = false;
}

bool Main(const wchar_t* commandLine) {
  if (IsPreviousInstance()) return false;
  const bool relockUnderWay = JoinGuard();
  InitProgramCommonControls();
  StartGdiPlus();
  InitPaths();
  InstallCrashHandler(ConfigFolder + L"crashes\\");
  CheckWindowsVersion();
  WriteAppInfo();
  EnablePrivilege(kSeShutdownPrivilege, true);
  SetProcessShutdownParameters(0, SHUTDOWN_NORETRY);
  ExtractResourceToFile(AlarmWavePath, L"ALARM");
  FirstRun = CheckFirstRun();
  ConfigLoadResult = LoadConfig(ConfigFilePath);
  InitScreenMetrics();
  if (ClearPoliciesAtStart(relockUnderWay)) ClearLockPolicies();

  // Loaded, not shown: the cover (it owns the hotkeys), the pattern window, the tray icon.
  Forms.Lock = LockController::Create();
  if (Forms.Lock) InstallHotkeys(Forms.Lock->Cover().hwnd());
  Forms.Tray = FrmTray::Create();

  LoadImages();
  SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
  PumpPendingMessages();

  if (FirstRun) {
    ApplyDefaultConfig(0);
  } else if (ConfigLoadResult == 1) {
    ApplyDefaultConfig(1);
  }
  // The tray menu stays usable while the modal settings dialog is open; an
  // exit chosen there has already released everything a lock would need.
  if (ExitStarted) return false;

  if (IsStartupLockArgument(commandLine ? commandLine : L"")) LockScreen(true, true);
  if (ExitStarted) return false;
  if (Config.Effects != 0) BuildBlindStrips();
  return true;
}

void ExitProgram() {
  if (ExitStarted) return;
  ExitStarted = true;
  LeaveGuard();
  RemoveHotkeys();
  HideShellWindows(false);
  ClearLockPolicies();
  ReleaseImages();
  FreeBlindStrips();
  UnloadFrmAbout();
  UnloadFrmVerify();
  UnloadFrmConfig();
  Forms.Lock.reset();
  Forms.Tray.reset();  // removes the tray icon
  StopGdiPlus();
  PostQuitMessage(0);
}

bool ProgramExiting() { return ExitStarted; }
