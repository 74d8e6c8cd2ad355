#include "tool/ToolActions.h"

#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "session/ShellControl.h"
#include "core/Registry.h"
#include "tool/rules/SafeModeEntry.h"

namespace {

const wchar_t* const kWinlogonSubKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

void Report(HWND owner, const wchar_t* text) { ShowMessage(owner, text, kAppTitle, MB_OK | MB_ICONINFORMATION); }

// Userinit as stored: the text Windows reads (up to the first NUL) and every
// byte after it (normally the terminating NUL), so that a write puts back
// exactly what was there apart from the text's change. Read and written with
// the wide calls (no code page between) and whole, however long.
struct Userinit {
  enum class State { Text, Missing, Unreadable } state = State::Unreadable;
  DWORD type = REG_SZ;
  std::wstring text;
  std::vector<BYTE> tail;
};

// The native (64-bit) view, the one Windows reads Userinit from.
LONG OpenWinlogon(REGSAM access, UniqueRegKey& key) {
  HKEY raw = nullptr;
  const LONG status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kWinlogonSubKey, 0, access | KEY_WOW64_64KEY, &raw);
  if (status == ERROR_SUCCESS) key.reset(raw);
  return status;
}

Userinit ReadUserinit() {
  Userinit result;
  UniqueRegKey key;
  const LONG opened = OpenWinlogon(KEY_QUERY_VALUE, key);
  if (opened != ERROR_SUCCESS) {
    if (opened == ERROR_FILE_NOT_FOUND) result.state = Userinit::State::Missing;
    return result;
  }
  std::vector<BYTE> data;
  LONG status = ERROR_MORE_DATA;
  for (int attempt = 0; attempt < 8 && status == ERROR_MORE_DATA; ++attempt) {
    DWORD size = 0;
    status = RegQueryValueExW(key.get(), L"Userinit", nullptr, &result.type, nullptr, &size);
    if (status != ERROR_SUCCESS) break;
    data.assign(size, 0);
    status = RegQueryValueExW(key.get(), L"Userinit", nullptr, &result.type, data.data(), &size);
    if (status == ERROR_SUCCESS) data.resize(size);
  }
  if (status == ERROR_FILE_NOT_FOUND) result.state = Userinit::State::Missing;
  if (status != ERROR_SUCCESS || (result.type != REG_SZ && result.type != REG_EXPAND_SZ)) return result;

  const std::size_t units = data.size() / sizeof(wchar_t);
  std::size_t length = 0;
  while (length < units && (data[2 * length] != 0 || data[2 * length + 1] != 0)) {
    result.text.push_back(static_cast<wchar_t>(data[2 * length] | (data[2 * length + 1] << 8)));
    ++length;
  }
  result.tail.assign(data.begin() + static_cast<std::ptrdiff_t>(2 * length), data.end());
  result.state = Userinit::State::Text;
  return result;
}

// Writes `text` followed by the tail that was read, with the type that was
// read; true when the value then reads back as that text.
bool WriteUserinit(const Userinit& before, const std::wstring& text) {
  UniqueRegKey key;
  if (OpenWinlogon(KEY_QUERY_VALUE | KEY_SET_VALUE, key) != ERROR_SUCCESS) return false;
  std::vector<BYTE> data;
  data.reserve(text.size() * sizeof(wchar_t) + before.tail.size());
  for (const wchar_t ch : text) {
    data.push_back(static_cast<BYTE>(ch & 0xFF));
    data.push_back(static_cast<BYTE>((ch >> 8) & 0xFF));
  }
  data.insert(data.end(), before.tail.begin(), before.tail.end());
  if (RegSetValueExW(key.get(), L"Userinit", 0, before.type, data.data(), static_cast<DWORD>(data.size())) !=
      ERROR_SUCCESS) {
    return false;
  }
  const Userinit after = ReadUserinit();
  return after.state == Userinit::State::Text && after.text == text;
}

// The Padlume.exe in this tool's own folder (whether or not it is there).
std::wstring ProgramBesideThisTool() {
  std::vector<wchar_t> module(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
  if (n == 0 || n >= module.size()) return std::wstring();
  return ProgramBesideTool(std::wstring(module.data(), n));
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

void FixRestrictions(HWND owner) {
  ClearLockPolicies();
  HideDesktopIcons(false);
  HideTaskbar(false);
  Report(owner, L"Fix troubles of abnormal program termination successfully");
}

void SetSafeModeLock(bool enable, HWND owner) {
  const std::wstring program = ProgramBesideThisTool();
  const Userinit userinit = ReadUserinit();

  if (enable) {
    // A Userinit that could not be read (missing, empty, not text) is not
    // replaced by the entry alone: that would drop the programs Windows
    // needs at log-on. Nor is a value written that the uninstaller could not
    // read back whole.
    if (!UsableEntryProgram(program) || !IsFile(program) || userinit.state != Userinit::State::Text ||
        userinit.text.empty()) {
      Report(owner, L"Enable autolock at Windows startup in Safe Mode failed");
      return;
    }
    if (HasOnlyQuotedSafeModeEntry(userinit.text, program)) {
      Report(owner, L"Autolock at Windows startup in Safe Mode enabled");
      return;
    }
    const std::wstring updated = AddSafeModeEntry(userinit.text, program);
    if (updated.size() > kUserinitMaxLength || !WriteUserinit(userinit, updated)) {
      Report(owner, L"Enable autolock at Windows startup in Safe Mode failed");
      return;
    }
    Report(owner, L"Enable autolock at Windows startup in Safe Mode successfully");
  } else {
    // The entry is looked for whether or not the program is still there; the
    // value is never reported clean when it could not be read.
    if (userinit.state == Userinit::State::Unreadable) {
      Report(owner, L"Disable autolock at Windows startup in Safe Mode failed");
      return;
    }
    if (userinit.state == Userinit::State::Missing || !HasSafeModeEntry(userinit.text, program)) {
      Report(owner, L"Autolock at Windows startup in Safe Mode disabled");
      return;
    }
    if (!WriteUserinit(userinit, RemoveSafeModeEntry(userinit.text, program))) {
      Report(owner, L"Disable autolock at Windows startup in Safe Mode failed");
      return;
    }
    Report(owner, L"Disable autolock at Windows startup in Safe Mode successfully");
  }
}
