// Start-up, first run and program exit of Padlume.
#include "app/ModMain.h"

#include <windows.h>
#include <commctrl.h>

#include <initializer_list>

#include "core/ConfigFile.h"
#include "core/CrashDump.h"
#include "app/Forms.h"
#include "app/FrmTray.h"
#include "app/Guard.h"
#include "app/LockController.h"
#include "app/ModHook.h"
#include "app/ModSysTray.h"
#include "app/SingleInstance.h"
#include "core/ImageCache.h"
#include "core/ModDraw.h"
#include "core/ProgramQuit.h"
#include "core/Registry.h"
#include "core/Win32Util.h"
#include "session/FrmAbout.h"
#include "session/FrmVerify.h"
#include "settings/FrmConfig.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/ProgramText.h"
#include "lockscreen/rules/GridModel.h"
#include "session/ModAdjustPrivilege.h"
#include "session/ModFunction.h"
#include "session/ModHookKeys.h"
#include "session/ShellControl.h"
#include "session/rules/GuardRules.h"

namespace {

bool FirstRun = false;
int32_t ConfigLoadResult = 0;
bool ExitStarted = false;
bool Started = false;  // past the single-instance check: this process owns the program's state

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
  if (SetRegValue(kAppRegistryKey, L"APP_PATH", Paths::AppPath, REG_SZ) != ERROR_SUCCESS) return 0;
  return SetRegValue(kAppRegistryKey, L"APP_VER", VersionText(v.Major, v.Minor, v.Revision), REG_SZ) == ERROR_SUCCESS
             ? 1
             : 0;
}

namespace {

// The defaults in place of the record, with the screen values and pictures to match.
void UseDefaultConfig() {
  const uint8_t loadedGridSize = Config.GridSize;
  ApplyDefaultValues(Config);
  SetDefaultPattern(Config);
  // The screen values, the grid layout and the pictures were made from the
  // loaded record; make them match the defaults (warning text, 3 x 3 grid).
  InitScreenMetrics();
  if (loadedGridSize != Config.GridSize) {
    ReleaseImages();
    LoadDialogImages();
  }
}

// The first-run or lost-configuration message, then the settings, modal.
void AskForNewPattern(int32_t reason) {
  ShowMessage(reason == 0 ? L"由于是第一次运行Ovix电脑锁，\r\n为了计算机安全，请重新设置你的解锁模式。"
                          : L"Ovix电脑锁配置文件丢失或被损坏，为了计算机安全，请重新设置你的解锁模式。",
              kAppTitle, MB_ICONWARNING);
  if (ExitStarted) return;  // exit chosen from the tray while the message was up
  ShowFrmConfig(true);
  FirstRun = false;
}

}  // namespace

void ApplyDefaultConfig(int32_t reason) {
  UseDefaultConfig();
  AskForNewPattern(reason);
}

bool Main(const wchar_t* commandLine, const std::optional<GuardHandoff>& handoff) {
  // A lock window whose thread is busy for a few seconds stays the lock's
  // own: never replaced by a stand-in the user can move or minimise.
  DisableProcessWindowsGhosting();
  const bool startupLock = IsStartupLockArgument(commandLine ? commandLine : L"");
  if (IsPreviousInstance()) {
    // One instance per user and session. A start that was to lock is not
    // dropped: the running instance locks; when none answers, Windows locks.
    if (startupLock && !AskRunningInstanceToLock(10000)) LockComputer();
    return false;
  }
  Started = true;
  const bool relockUnderWay = JoinGuard(handoff, startupLock);
  InitProgramCommonControls();
  StartGdiPlus();
  InitPaths();
  InstallCrashHandler(Paths::ConfigFolder + L"crashes\\");
  CheckWindowsVersion();
  WriteAppInfo();
  EnablePrivilege(kSeShutdownPrivilege, true);
  SetProcessShutdownParameters(0, SHUTDOWN_NORETRY);
  // A start that is to lock leaves FirstRun for the next ordinary start: it
  // locks with what it has and never opens the settings first.
  FirstRun = !startupLock && CheckFirstRun();
  // A relock locks with what the ended lock was locked with, whatever the file says now.
  const bool lockTakenOver = startupLock && TakeLockRecord();
  ConfigLoadResult = lockTakenOver ? 0 : LoadConfigOrCopy(Paths::ConfigFilePath);
  InitScreenMetrics();
  if (ClearPoliciesAtStart(relockUnderWay)) ClearLockPolicies();

  // Loaded, not shown: the cover (it owns the hotkeys), the pattern window, the tray icon.
  App::Forms.Lock = LockController::Create();
  // A relock goes on with the ended lock's wrong patterns, its alert and its siren.
  if (App::Forms.Lock && lockTakenOver) App::Forms.Lock->GoOnWith(TakeAttemptLog());
  if (App::Forms.Lock) InstallHotkeys(App::Forms.Lock->Cover().hwnd());
  App::Forms.Tray = FrmTray::Create();

  // The dialogs' pictures now; what only a lock needs is made when locking.
  LoadDialogImages();
  if (App::Forms.Lock) App::Forms.Lock->ReleaseLockPictures();
  SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
  PumpPendingMessages();

  if (startupLock) {
    if (ConfigLoadResult != 0) {
      // Neither the file nor its last good copy could be read (missing,
      // damaged, or still held by another program): whoever sits here must
      // not set a pattern of their own. Lock with the defaults, and lock
      // Windows' own session; the settings wait for an unlock.
      UseDefaultConfig();
      LockScreen(true, true);
      LockComputer();
      return !ExitStarted;
    }
    LockScreen(true, true);
    return !ExitStarted;
  }
  if (FirstRun && ConfigLoadResult == 0) {
    // A good file from an earlier installation stays: the user is asked for
    // a new pattern, and closing the settings writes back what was loaded.
    AskForNewPattern(0);
  } else if (FirstRun) {
    ApplyDefaultConfig(0);
  } else if (ConfigLoadResult != 0) {
    ApplyDefaultConfig(1);
  }
  // The tray menu stays usable while the modal settings dialog is open; an
  // exit chosen there has already released everything a lock would need.
  return !ExitStarted;
}

void ExitProgram() {
  if (ExitStarted) return;
  ExitStarted = true;
  LeaveGuard();
  StopShowingMessages();
  RemoveHotkeys();
  SetKeyboardHook(false);  // the hook goes and its thread is joined before anything else is released
  HideShellWindows(false);
  if (App::Forms.Lock) App::Forms.Lock->StopHoldingPolicies();
  ClearLockPolicies();
  // A handler of a form may still be on the stack (a message box of the
  // settings dialog runs the loop this exit came from): the forms are only
  // hidden here and released by FinishExit after the loops have ended.
  for (BaseWindow* form :
       std::initializer_list<BaseWindow*>{App::Forms.Config.get(), App::Forms.Verify.get(), App::Forms.About.get()}) {
    if (form && form->hwnd()) ShowWindow(form->hwnd(), SW_HIDE);
  }
  if (App::Forms.Lock) {
    App::Forms.Lock->Cover().EnableTimer1(false);
    App::Forms.Lock->OtherCovers().Hide();
    App::Forms.Lock->Pattern().Hide();
    App::Forms.Lock->Cover().Hide();
  }
  RemoveTrayIcon();
  // Every nested loop (message boxes, the modal settings) ends on it and posts it on.
  PostProgramQuit(0);
}

void FinishExit() {
  // A second instance ends without touching the first one's state.
  if (!Started && !ExitStarted) return;
  ExitProgram();  // when the loop ended some other way
  UnloadFrmAbout();
  UnloadFrmVerify();
  UnloadFrmConfig();
  App::Forms.Lock.reset();
  App::Forms.Tray.reset();
  ReleaseImages();
  FreeBlindStrips();
  StopGdiPlus();
}

bool ProgramExiting() { return ExitStarted; }
