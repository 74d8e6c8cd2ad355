#include "session/ModFunction.h"

#include <mmsystem.h>

#include <cstring>
#include <vector>

#include "core/Win32Util.h"
#include "core/rules/TextRules.h"
#include "session/rules/SystemServices.h"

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

void CheckWindowsVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExA(&info)) return;
  if (info.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS) return;
  const std::wstring name =
      Windows9xName(info.dwMinorVersion, FromAnsi(std::string(info.szCSDVersion)), info.dwBuildNumber & 0xFFFF);
  ShowMessage(L"Sorry! Tessaro can't support " + name, L"Warning !", MB_ICONEXCLAMATION);
  ExitProcess(0);
}

bool PlayAlarmSound() {
  // Played from the program's own image, which no other program can replace or delete while it runs.
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, L"ALARM", L"CUSTOM");
  HGLOBAL loaded = info ? LoadResource(module, info) : nullptr;
  const void* sound = loaded ? LockResource(loaded) : nullptr;
  return sound && PlaySoundW(static_cast<LPCWSTR>(sound), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT | SND_LOOP);
}

void StopAlarmSound() { sndPlaySoundW(nullptr, SND_PURGE); }
