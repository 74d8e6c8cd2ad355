#pragma once
// Registry access by path ("HKEY_CURRENT_USER\Software\..."). Each call opens
// the key, does one thing and closes it; nothing here ever throws.
#include <windows.h>

#include <cstdint>
#include <string>

#include "core/Win32Util.h"
#include "settings/rules/RegistryPath.h"

struct RegValue {
  enum class Kind { Empty, Text, Number };
  Kind kind = Kind::Empty;
  std::wstring text;   // Kind::Text: may end in NUL characters; cut with TrimNull
  int32_t number = 0;  // Kind::Number

  bool IsEmpty() const { return kind == Kind::Empty; }
  // The text cut at its first NUL and trimmed; a number as decimal digits; empty as "".
  std::wstring Trimmed() const;
};

RegValue GetRegValue(const std::wstring& path, const std::wstring& name);
// Types 1 (REG_SZ), 2 (REG_EXPAND_SZ) store the text in the ANSI code page
// with its terminating NUL; 4 (REG_DWORD) stores DwordFromText(data). Any
// other type creates the key and writes nothing. Returns the Windows status
// (of the key's opening when that failed; 0 when nothing was attempted).
LONG SetRegValue(const std::wstring& path, const std::wstring& name, const std::wstring& data, uint32_t type);
LONG DeleteRegValue(const std::wstring& path, const std::wstring& name);

// The key opened for RegNotifyChangeKeyValue (made when it is missing and
// may be made); null when it can be neither made nor opened.
UniqueRegKey OpenRegKeyToWatch(const std::wstring& path);
// True when this process may write values under the key (or, when it is not
// there yet, make it), without writing anything.
bool CanWriteRegKey(const std::wstring& path);

// Keys the programs use.
extern const wchar_t* const kAppRegistryKey;  // "HKEY_CURRENT_USER\SOFTWARE\Ovix PC Lock\System"
extern const wchar_t* const kRunKey;          // "HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run"
extern const wchar_t* const kWinlogonKey;  // "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon"
