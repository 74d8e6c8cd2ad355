#include "core/Registry.h"

#include <vector>

#include "core/Win32Util.h"
#include "core/rules/TextRules.h"

const wchar_t* const kAppRegistryKey = L"HKEY_CURRENT_USER\\SOFTWARE\\Ovix PC Lock\\System";
const wchar_t* const kRunKey = L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const kWinlogonKey = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

namespace {

// String-like values are read into a buffer of this size; a longer value reads as empty.
constexpr DWORD kValueBufferSize = 1024;

HKEY RootHandle(uint32_t root) { return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(root)); }

// Both programs are 32-bit. On 64-bit Windows a 32-bit program's view of
// HKEY_LOCAL_MACHINE\SOFTWARE is redirected to Wow6432Node, where Windows
// reads neither the Winlogon entry nor the machine policy: always use the
// native view there (the flag is ignored on 32-bit Windows).
REGSAM ViewFlag(uint32_t root) { return root == kHKeyLocalMachine ? KEY_WOW64_64KEY : 0; }

LONG OpenKey(const RegistryPath& split, REGSAM access, HKEY* key) {
  return RegOpenKeyExA(RootHandle(split.Root), ToAnsi(split.SubKey).c_str(), 0, access | ViewFlag(split.Root), key);
}

LONG CreateKey(const RegistryPath& split, HKEY* key) {
  return RegCreateKeyExA(RootHandle(split.Root), ToAnsi(split.SubKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_READ | KEY_WRITE | ViewFlag(split.Root), nullptr, key, nullptr);
}

}  // namespace

std::wstring RegValue::Trimmed() const {
  switch (kind) {
    case Kind::Text:
      return TrimNull(text);
    case Kind::Number:
      return DecimalText(number);
    default:
      return std::wstring();
  }
}

RegValue GetRegValue(const std::wstring& path, const std::wstring& name) {
  RegValue result;
  const RegistryPath split = GetRootKey(path);
  if (split.Root == 0) return result;

  HKEY raw = nullptr;
  if (OpenKey(split, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS) return result;
  UniqueRegKey key(raw);

  const std::string valueName = ToAnsi(name);
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return result;

  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_BINARY:
    case REG_MULTI_SZ: {
      std::vector<char> buffer(kValueBufferSize, '\0');
      DWORD got = kValueBufferSize;
      const LONG status =
          RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got);
      if (status != ERROR_SUCCESS || got < 2) break;
      // The whole buffer is converted and its first `got` characters kept:
      // a double-byte character gives one character for two bytes, so the
      // text can end in NULs from the zero-filled rest of the buffer.
      const std::wstring text = FromAnsi(std::string(buffer.data(), buffer.size()));
      result.kind = RegValue::Kind::Text;
      result.text = text.substr(0, got);
      break;
    }
    case REG_DWORD: {
      DWORD number = 0;
      DWORD got = sizeof(number);
      if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&number), &got) ==
              ERROR_SUCCESS &&
          got > 0) {
        result.kind = RegValue::Kind::Number;
        result.number = static_cast<int32_t>(number);
      }
      break;
    }
    default:
      break;
  }
  return result;
}

LONG SetRegValue(const std::wstring& path, const std::wstring& name, const std::wstring& data, uint32_t type) {
  const RegistryPath split = GetRootKey(path);
  if (split.Root == 0) return 0;

  HKEY raw = nullptr;
  // A key that cannot be opened for writing (the machine's keys without
  // administrator rights) is a failed write, not one that was not attempted.
  const LONG created = CreateKey(split, &raw);
  if (created != ERROR_SUCCESS) return created;
  UniqueRegKey key(raw);

  const std::string valueName = ToAnsi(name);
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      // Stored with its terminating NUL, as string values are meant to be:
      // readers that trust the registry's byte count then get a proper string,
      // and a one-character text does not read back as empty.
      const std::string bytes = ToAnsi(data);
      return RegSetValueExA(key.get(), valueName.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.c_str()),
                            static_cast<DWORD>(bytes.size() + 1));
    }
    case REG_DWORD: {
      const DWORD number = static_cast<DWORD>(DwordFromText(data));
      return RegSetValueExA(key.get(), valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                            sizeof(number));
    }
    default:
      return 0;
  }
}

LONG DeleteRegValue(const std::wstring& path, const std::wstring& name) {
  const RegistryPath split = GetRootKey(path);
  if (split.Root == 0) return 0;

  HKEY raw = nullptr;
  if (OpenKey(split, KEY_SET_VALUE, &raw) != ERROR_SUCCESS) return 0;
  UniqueRegKey key(raw);
  return RegDeleteValueA(key.get(), ToAnsi(name).c_str());
}

UniqueRegKey OpenRegKeyToWatch(const std::wstring& path) {
  const RegistryPath split = GetRootKey(path);
  if (split.Root == 0) return UniqueRegKey();
  HKEY raw = nullptr;
  if (RegCreateKeyExA(RootHandle(split.Root), ToAnsi(split.SubKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_NOTIFY | KEY_QUERY_VALUE | ViewFlag(split.Root), nullptr, &raw, nullptr) == ERROR_SUCCESS) {
    return UniqueRegKey(raw);
  }
  if (OpenKey(split, KEY_NOTIFY | KEY_QUERY_VALUE, &raw) == ERROR_SUCCESS) return UniqueRegKey(raw);
  return UniqueRegKey();
}

bool CanWriteRegKey(const std::wstring& path) {
  const RegistryPath split = GetRootKey(path);
  if (split.Root == 0) return false;
  HKEY raw = nullptr;
  LONG status = OpenKey(split, KEY_SET_VALUE, &raw);
  if (status == ERROR_SUCCESS) {
    RegCloseKey(raw);
    return true;
  }
  if (status != ERROR_FILE_NOT_FOUND) return false;
  // Not there yet: the right to make it under its parent.
  const std::size_t cut = split.SubKey.rfind(L'\\');
  if (cut == std::wstring::npos) return false;
  RegistryPath parent = split;
  parent.SubKey = split.SubKey.substr(0, cut);
  status = OpenKey(parent, KEY_CREATE_SUB_KEY, &raw);
  if (status != ERROR_SUCCESS) return false;
  RegCloseKey(raw);
  return true;
}
