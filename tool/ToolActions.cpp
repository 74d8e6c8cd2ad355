#include "tool/ToolActions.h"

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "session/ShellControl.h"
#include "core/Registry.h"
#include "tool/rules/ProtectedProgram.h"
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

std::wstring SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!sid || !ConvertSidToStringSidW(sid, &text)) return std::wstring();
  std::wstring result(text);
  LocalFree(text);
  return result;
}

ObjectSecurity ReadObjectSecurity(const std::wstring& path) {
  ObjectSecurity result;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                            &owner, nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return result;
  }
  result.read = true;
  result.owner = SidText(owner);
  result.hasDacl = dacl != nullptr;
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    ACE_HEADER* header = nullptr;
    if (!GetAce(dacl, i, reinterpret_cast<void**>(&header))) {
      result.read = false;
      break;
    }
    AceView view;
    view.inheritOnly = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE) {
      // Both have the same layout.
      const auto* ace = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
      view.allow = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
      view.mask = ace->Mask;
      view.sid = SidText(const_cast<DWORD*>(&ace->SidStart));
    } else {
      // An allow ACE of another kind (callback, object) is not understood:
      // counted as granting everything to nobody trusted.
      view.allow = header->AceType != ACCESS_DENIED_OBJECT_ACE_TYPE && header->AceType != ACCESS_DENIED_CALLBACK_ACE_TYPE;
      view.mask = 0xFFFFFFFFu;
    }
    result.aces.push_back(view);
  }
  LocalFree(descriptor);
  return result;
}

// Under Wine a file's security descriptor is made up from its Unix
// permissions: the prefix's one user owns every file with every right, and
// what other Unix users may do shows as Everyone. That user stands for the
// administrator there; on Windows nobody is added.
std::vector<std::wstring> TrustedHereToo() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) return {};
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
  UniqueKernelHandle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
  return {SidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid)};
}

const wchar_t* const kUnprotectedProgram =
    L"不能启用在安全模式下开机自动锁定：Padlume.exe 所在的文件夹（或该程序文件本身）"
    L"不是只有管理员才能修改。\r\n\r\n"
    L"启用后，每个帐户登录 Windows 时都会运行这个 Padlume.exe；没有管理员权限的用户或程序"
    L"只要替换了它，它就会以下一个登录的管理员的身份运行。\r\n\r\n"
    L"请用安装程序把Ovix电脑锁安装到 Program Files 等只有管理员能修改的文件夹，再从那里启用。";

}  // namespace

bool ProgramIsProtected(const std::wstring& program) {
  const std::size_t cut = program.rfind(L'\\');
  if (cut == std::wstring::npos) return false;
  const std::wstring folder = program.substr(0, cut + 1);
  const std::vector<std::wstring> alsoTrusted = TrustedHereToo();
  if (OthersCanChange(ReadObjectSecurity(program), ObjectRole::Program, alsoTrusted)) return false;
  if (OthersCanChange(ReadObjectSecurity(folder), ObjectRole::Folder, alsoTrusted)) return false;
  for (const std::wstring& above : FoldersAbove(folder)) {
    if (OthersCanChange(ReadObjectSecurity(above), ObjectRole::Above, alsoTrusted)) return false;
  }
  return true;
}

void FixRestrictions(HWND owner) {
  ClearLockPolicies();
  HideDesktopIcons(false);
  HideTaskbar(false);
  Report(owner, L"Fix troubles of abnormal program termination successfully");
}

bool SetSafeModeLock(bool enable, HWND owner) {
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
      return false;
    }
    // Also when the entry is there already: the value names a program that
    // anyone could have replaced, and the user is told why.
    if (!ProgramIsProtected(program)) {
      ShowMessage(owner, kUnprotectedProgram, kAppTitle, MB_OK | MB_ICONWARNING);
      return false;
    }
    if (HasOnlyQuotedSafeModeEntry(userinit.text, program)) {
      Report(owner, L"Autolock at Windows startup in Safe Mode enabled");
      return true;
    }
    const std::wstring updated = AddSafeModeEntry(userinit.text, program);
    if (updated.size() > kUserinitMaxLength || !WriteUserinit(userinit, updated)) {
      Report(owner, L"Enable autolock at Windows startup in Safe Mode failed");
      return false;
    }
    Report(owner, L"Enable autolock at Windows startup in Safe Mode successfully");
    return true;
  }
  // The entry is looked for whether or not the program is still there; the
  // value is never reported clean when it could not be read.
  if (userinit.state == Userinit::State::Unreadable) {
    Report(owner, L"Disable autolock at Windows startup in Safe Mode failed");
    return false;
  }
  if (userinit.state == Userinit::State::Missing || !HasSafeModeEntry(userinit.text, program)) {
    Report(owner, L"Autolock at Windows startup in Safe Mode disabled");
    return true;
  }
  if (!WriteUserinit(userinit, RemoveSafeModeEntry(userinit.text, program))) {
    Report(owner, L"Disable autolock at Windows startup in Safe Mode failed");
    return false;
  }
  Report(owner, L"Disable autolock at Windows startup in Safe Mode successfully");
  return true;
}
