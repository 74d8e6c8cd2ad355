// Working paths and the configuration file. The file's byte layout is
// described in core/rules/ConfigRecord.h (566 bytes, signature at the end).
#include "core/ConfigFile.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "lockscreen/rules/GridModel.h"

std::wstring Paths::AppPath, Paths::TempPath, Paths::ConfigFolder, Paths::ConfigFilePath;

namespace {

const wchar_t* const kReadFailed = L"Reading configuration file failed! ";
const wchar_t* const kSaveFailed = L"Saving configuration file failed! ";
constexpr int kCsidlAppData = 26;

std::wstring WithBackslash(const std::wstring& folder) {
  if (!folder.empty() && folder.back() == L'\\') return folder;
  return folder + L"\\";
}

// Reads at most `limit` bytes from the start of the file. False when it cannot be opened or read.
bool ReadFileHead(const std::wstring& path, std::size_t limit, std::vector<uint8_t>& bytes) {
  UniqueKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return false;
  bytes.assign(limit, 0);
  std::size_t done = 0;
  while (done < limit) {
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(limit - done), &got, nullptr)) return false;
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return true;
}

bool ReadWholeFile(const std::wstring& path, std::vector<uint8_t>& bytes) {
  UniqueKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return false;
  bytes.assign(static_cast<std::size_t>(size.QuadPart), 0);
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr)) {
      return false;
    }
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return true;
}

bool WriteNewFile(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  UniqueKernelHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    if (!WriteFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &wrote, nullptr) ||
        wrote == 0) {
      return false;
    }
    done += wrote;
  }
  return FlushFileBuffers(file.get()) != 0;
}

}  // namespace

std::wstring GetSpecialFolder(int csidl) {
  LPITEMIDLIST items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &items)) || !items) return std::wstring();
  std::string buffer(512, ' ');
  const BOOL ok = SHGetPathFromIDListA(items, buffer.data());
  CoTaskMemFree(items);
  if (!ok) return std::wstring();
  const auto nul = buffer.find('\0');
  if (nul != std::string::npos) buffer.resize(nul);
  // A folder that could not be named stays empty rather than becoming "\".
  if (buffer.empty()) return std::wstring();
  return WithBackslash(FromAnsi(buffer));
}

bool FileExists(const std::wstring& path) {
  const std::wstring trimmed = TrimNull(path);
  if (trimmed.empty()) return false;
  return GetFileAttributesW(trimmed.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void InitPaths() {
  std::vector<wchar_t> module(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
  std::wstring program(module.data(), n);
  const auto slash = program.find_last_of(L'\\');
  Paths::AppPath = WithBackslash(slash == std::wstring::npos ? std::wstring() : program.substr(0, slash));

  char temp[260] = {};
  const DWORD tempLength = GetTempPathA(sizeof(temp), temp);
  Paths::TempPath =
      tempLength > 0 && tempLength < sizeof(temp) ? FromAnsi(std::string(temp, tempLength)) : std::wstring();
  Paths::TempPath = WithBackslash(Paths::TempPath);

  Paths::ConfigFolder = GetSpecialFolder(kCsidlAppData) + L"Brevane\\";
  if (!FileExists(Paths::ConfigFolder)) CreateDirectoryW(Paths::ConfigFolder.c_str(), nullptr);

  Paths::ConfigFilePath = Paths::ConfigFolder + L"OvixPLS.cfg";
}

int32_t LoadConfig(const std::wstring& path) {
  if (!FileExists(path)) return 1;
  std::vector<uint8_t> bytes;
  if (!ReadFileHead(path, kConfigFileSize, bytes)) {
    ShowMessage(kReadFailed, kAppTitle, MB_OK | MB_ICONWARNING);
    return 1;
  }
  // A short file reads as far as it goes (its missing bytes as 0) and is
  // refused even when the signature's last bytes happen to be the missing
  // zeros: the record did not come back whole. What was read stays in Config.
  Config = DecodeConfig(bytes, SystemAnsiCodec());
  if (Config.GridSize > 2) Config.GridSize = 0;
  // A stored pattern that no drawing can match, or that every drawing
  // matches, makes the file as good as damaged.
  if (bytes.size() < kConfigFileSize || Config.Signature != kConfigSignature ||
      !StoredPatternUsable(Config.Pattern, (Config.GridSize + 3) * (Config.GridSize + 3))) {
    ShowMessage(kReadFailed, kAppTitle, MB_OK | MB_ICONWARNING);
    return 1;
  }
  return 0;
}

int32_t SaveConfig(const std::wstring& path) {
  Config.Signature = kConfigSignature;
  const auto record = EncodeConfig(Config, SystemAnsiCodec());

  // The new file is the old one with its first 566 bytes replaced (a longer
  // foreign file keeps its tail). It is written completely beside the target
  // and then swapped in, so a crash or a full disk never leaves half a record.
  // A read-only target is refused, as writing it in place would be.
  std::vector<uint8_t> bytes;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      ((attributes & FILE_ATTRIBUTE_READONLY) != 0 || !ReadWholeFile(path, bytes))) {
    ShowMessage(kSaveFailed, kAppTitle, MB_OK | MB_ICONWARNING);
    return 1;
  }
  if (bytes.size() < record.size()) bytes.resize(record.size(), 0);
  std::copy(record.begin(), record.end(), bytes.begin());

  const std::wstring temp = path + L".tmp";
  if (!WriteNewFile(temp, bytes) ||
      !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temp.c_str());
    ShowMessage(kSaveFailed, kAppTitle, MB_OK | MB_ICONWARNING);
    return 1;
  }
  // The last good copy follows each successful save, swapped in whole as well.
  const std::wstring copy = ConfigCopyPath(path), copyTemp = copy + L".tmp";
  if (!WriteNewFile(copyTemp, bytes) ||
      !MoveFileExW(copyTemp.c_str(), copy.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(copyTemp.c_str());
  }
  return 0;
}

std::wstring ConfigCopyPath(const std::wstring& path) { return path + L".good"; }

int32_t LoadConfigOrCopy(const std::wstring& path) {
  // Quietly: a damaged file with a good copy is no news, and without one the
  // caller says that the configuration was lost.
  MessageSink previous = SetMessageSink([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
  int32_t result = LoadConfig(path);
  if (result != 0) {
    result = LoadConfig(ConfigCopyPath(path));
    if (result == 0) SaveConfig(path);  // the file back from the copy
  }
  SetMessageSink(std::move(previous));
  return result;
}
