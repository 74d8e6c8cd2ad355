#include "session/ModFunction.h"

#include <mmsystem.h>

#include <cstring>
#include <vector>

#include "core/ConfigFile.h"
#include "core/Forms.h"
#include "core/ModType.h"
#include "core/Win32Util.h"
#include "core/rules/TextRules.h"
#include "lockscreen/FrmPattern.h"
#include "lockscreen/ModDraw.h"
#include "session/FrmBackground.h"
#include "session/ModHookKeys.h"
#include "session/SecondaryCovers.h"
#include "session/ShellControl.h"
#include "session/rules/LockSequence.h"
#include "session/rules/SystemServices.h"
#include "settings/Registry.h"

namespace {

// The lock sequence's steps on the real windows. A form that is not loaded
// (a test that runs without it) is skipped.
class WindowsLockDriver : public LockDriver {
 public:
  void ShowCover() override {
    if (Forms.Background) Forms.Background->ShowTopmost();
    ShowSecondaryCovers();
  }
  void EnableCoverTimer(bool enabled) override {
    if (Forms.Background) Forms.Background->EnableTimer1(enabled);
  }
  void BuildBlindStrips() override { ::BuildBlindStrips(); }
  void PumpMessages() override { PumpPendingMessages(); }
  void LockEffectShow() override {
    if (Forms.Background) Forms.Background->LockEffectShow();
  }
  void IniBackground() override {
    if (Forms.Background) Forms.Background->IniBackground();
  }
  void HideShellWindows(bool hide) override { ::HideShellWindows(hide); }
  void SetKeyboardHook(bool enable) override { ::SetKeyboardHook(enable); }
  void ApplyLockPolicies() override { ::ApplyLockPolicies(); }
  void ClearLockPolicies() override { ::ClearLockPolicies(); }
  void ShowPatternWindow() override {
    if (!Forms.Pattern) return;
    Forms.Pattern->ShowTopmostFocused();
    Forms.Pattern->PatternNormal();
  }
  int32_t GetIdleSeconds() override { return ::GetIdleSeconds(); }
  void HangUpConnections() override { ::HangUpConnections(); }
  void HidePatternWindow() override {
    if (Forms.Pattern) Forms.Pattern->Hide();
  }
  void IniEffectShow() override {
    if (Forms.Background) Forms.Background->IniEffectShow();
  }
  void MakeCoverTopmost() override {
    if (Forms.Background) Forms.Background->MakeTopmost();
  }
  void PrepareUnlockEffect() override {
    ComputeBlindOffsets();
    BuildClearStrip();
  }
  void UnlockEffectShow() override {
    if (Forms.Background) Forms.Background->UnlockEffectShow();
  }
  void HideCover() override {
    if (Forms.Background) Forms.Background->Hide();
    HideSecondaryCovers();
  }
};

class RegistryRunValue : public RunValueStore {
 public:
  std::wstring Read() override { return GetRegValue(kRunKey, kRunValueName).Trimmed(); }
  void Write(const std::wstring& command) override { SetRegValue(kRunKey, kRunValueName, command, REG_SZ); }
  void Delete() override { DeleteRegValue(kRunKey, kRunValueName); }

 private:
  static constexpr const wchar_t* kRunValueName = L"Ovix PC Lock";
};

}  // namespace

void LockScreen(bool Lock, bool NoEffect) {
  WindowsLockDriver driver;
  RunLockSequence(Lock, NoEffect, LockOptionsOf(Config), LockState, driver);
}

void HangUpConnectionsWith(RasEnumConnectionsFn enumConnections, RasHangUpFn hangUp) {
  if (!enumConnections || !hangUp) return;
  // RASCONNA in its first layout: dwSize, hrasconn, szEntryName[257],
  // szDeviceType[17], szDeviceName[129], padded to 412 bytes.
  std::vector<unsigned char> buffer(kRasConnSize * kRasConnCount, 0);
  const DWORD recordSize = kRasConnSize;
  std::memcpy(buffer.data(), &recordSize, sizeof(recordSize));
  DWORD size = static_cast<DWORD>(buffer.size());
  DWORD count = 0;
  if (enumConnections(buffer.data(), &size, &count) != 0) return;
  if (count > kRasConnCount) count = kRasConnCount;  // never read past the buffer
  for (DWORD i = 0; i < count; ++i) {
    HANDLE connection = nullptr;
    std::memcpy(&connection, buffer.data() + i * kRasConnSize + 4, sizeof(connection));
    hangUp(connection);
  }
}

void HangUpConnections() {
  // Loaded at call time, so a system without remote access still runs.
  UniqueModule ras(LoadLibraryW(L"rasapi32.dll"));
  if (!ras) return;
  auto enumConnections = reinterpret_cast<RasEnumConnectionsFn>(GetProcAddress(ras.get(), "RasEnumConnectionsA"));
  auto hangUp = reinterpret_cast<RasHangUpFn>(GetProcAddress(ras.get(), "RasHangUpA"));
  HangUpConnectionsWith(enumConnections, hangUp);
}

int32_t GetIdleSeconds() {
  LASTINPUTINFO info{};
  info.cbSize = sizeof(info);
  if (!GetLastInputInfo(&info)) return 0;
  return IdleSecondsFromTicks(GetTickCount(), info.dwTime);
}

int32_t SetStartupLock(bool Enable) {
  RegistryRunValue store;
  return ApplyStartupLock(Enable, StartupLockCommand(AppPath, L"Padlume"), store);
}

int32_t ChooseBackgroundImage(HWND owner) {
  const std::wstring path = ShowFileDialog(owner, false, L"Ovix PC Lock - Choose Background Image",
                                           L"*.jpg;*.bmp;*.png|*.jpg;*.bmp;*.png");
  if (path.empty()) return 0;
  Config.BackgroundImage = FixedText(path, kBackgroundImageLength);
  return 1;
}

void CheckWindowsVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExA(&info)) return;
  if (info.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS) return;
  const std::wstring name = Windows9xName(info.dwMinorVersion, FromAnsi(std::string(info.szCSDVersion)),
                                          info.dwBuildNumber & 0xFFFF);
  ShowMessage(L"Sorry! Tessaro can't support " + name, L"Warning !", MB_ICONEXCLAMATION);
  ExitProcess(0);
}

void PlayAlarmSound() { sndPlaySoundW(AlarmWavePath.c_str(), SND_ASYNC | SND_NODEFAULT | SND_LOOP); }

void StopAlarmSound() { sndPlaySoundW(nullptr, SND_PURGE); }
