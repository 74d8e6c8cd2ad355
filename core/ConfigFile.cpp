// Working paths and the configuration file. The file's byte layout is
// described in core/rules/ConfigRecord.h (566 bytes, signature at the end).
#include "core/ConfigFile.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <new>
#include <vector>

#include "core/PatternHash.h"
#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/PatternVerifier.h"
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

// The bytes of a longer file kept after the record by a save. The record is
// all the program reads; the tail is kept only for a foreign file that shares
// the name, and a file of any size must never be read whole.
constexpr std::size_t kKeptTailBytes = 64 * 1024;

// How long a start waits for a file that cannot be opened now.
constexpr DWORD kBusyPollMs = 100;

// The file that was found but could not be read: automatic saves leave it
// alone until it has been read or the user saved in the settings.
std::wstring& HeldBackFile() {
  static std::wstring path;
  return path;
}

bool IsMissingError(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

enum class HeadRead { Read, Missing, Unreadable };

// Reads at most `limit` bytes from the start of the file. Any failure other
// than "not there" (a sharing or lock violation, access denied, a network
// error) is Unreadable: the file may well be good a moment later.
HeadRead ReadFileHead(const std::wstring& path, std::size_t limit, std::vector<uint8_t>& bytes) {
  UniqueKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    return IsMissingError(GetLastError()) ? HeadRead::Missing : HeadRead::Unreadable;
  }
  bytes.assign(limit, 0);
  std::size_t done = 0;
  while (done < limit) {
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(limit - done), &got, nullptr)) {
      return HeadRead::Unreadable;
    }
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return HeadRead::Read;
}

// One read of a configuration file into `record` (what was read stays there
// even when the record is refused).
ConfigRead ReadConfigRecord(const std::wstring& path, ConfigRecord& record) {
  try {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      return IsMissingError(GetLastError()) ? ConfigRead::Missing : ConfigRead::Unreadable;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ConfigRead::Damaged;
    std::vector<uint8_t> bytes;
    switch (ReadFileHead(path, kConfigFileSize, bytes)) {
      case HeadRead::Missing:
        return ConfigRead::Missing;
      case HeadRead::Unreadable:
        return ConfigRead::Unreadable;
      case HeadRead::Read:
        break;
    }
    // A short file reads as far as it goes (its missing bytes as 0) and is
    // refused even when the signature's last bytes happen to be the missing
    // zeros: the record did not come back whole.
    record = DecodeConfig(bytes, SystemAnsiCodec());
    ClampConfigValues(record);
    // A stored pattern that no drawing can match, or that every drawing
    // matches, makes the file as good as damaged.
    if (bytes.size() < kConfigFileSize || record.Signature != kConfigSignature ||
        !StoredPatternUsable(record.Pattern, (record.GridSize + 3) * (record.GridSize + 3))) {
      return ConfigRead::Damaged;
    }
    return ConfigRead::Good;
  } catch (const std::bad_alloc&) {
    return ConfigRead::Unreadable;  // out of memory now is no damage to the file
  }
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

ConfigRead ReadConfigFile(const std::wstring& path) { return ReadConfigRecord(path, Config); }

int32_t LoadConfig(const std::wstring& path) {
  switch (ReadConfigFile(path)) {
    case ConfigRead::Good:
      return 0;
    case ConfigRead::Missing:
      return 1;
    case ConfigRead::Damaged:
    case ConfigRead::Unreadable:
      break;
  }
  ShowMessage(kReadFailed, kAppTitle, MB_OK | MB_ICONWARNING);
  return 1;
}

namespace {

bool SaveRecord(const std::wstring& path) {
  // The pattern is never written in the plain form: one held so in memory
  // (the default, a new one from the settings, an older file's) is turned
  // into its verifier first, and without one nothing is written.
  if (!ProtectStoredPattern(Config)) return false;
  Config.Signature = kConfigSignature;
  const auto record = EncodeConfig(Config, SystemAnsiCodec());

  // The new file is the old one's first bytes with the record in place of the
  // first 566 (a longer foreign file keeps up to 64 KB of its tail). It is
  // written completely beside the target and then swapped in, so a crash or a
  // full disk never leaves half a record. A read-only target is refused, as
  // writing it in place would be, and so is one that cannot be read now.
  std::vector<uint8_t> bytes;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
    if (ReadFileHead(path, kConfigFileSize + kKeptTailBytes, bytes) == HeadRead::Unreadable) return false;
  }
  if (bytes.size() < record.size()) bytes.resize(record.size(), 0);
  std::copy(record.begin(), record.end(), bytes.begin());

  const std::wstring temp = path + L".tmp";
  if (!WriteNewFile(temp, bytes) ||
      !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temp.c_str());
    return false;
  }
  // The last good copy follows each successful save, swapped in whole as well.
  const std::wstring copy = ConfigCopyPath(path), copyTemp = copy + L".tmp";
  if (!WriteNewFile(copyTemp, bytes) ||
      !MoveFileExW(copyTemp.c_str(), copy.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(copyTemp.c_str());
  }
  return true;
}

void SaveQuietly(const std::wstring& path) {
  MessageSink previous = SetMessageSink([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
  SaveConfig(path);
  SetMessageSink(std::move(previous));
}

}  // namespace

int32_t SaveConfig(const std::wstring& path, ConfigSave who) {
  // Never over a file that was only unreadable: what is in memory then is
  // not what the user saved.
  if (who == ConfigSave::Automatic && !HeldBackFile().empty() && HeldBackFile() == path) return 1;
  bool saved = false;
  try {
    saved = SaveRecord(path);
  } catch (const std::bad_alloc&) {
    saved = false;
  }
  if (!saved) {
    ShowMessage(kSaveFailed, kAppTitle, MB_OK | MB_ICONWARNING);
    return 1;
  }
  if (HeldBackFile() == path) HeldBackFile().clear();
  return 0;
}

std::wstring ConfigCopyPath(const std::wstring& path) { return path + L".good"; }

int32_t LoadConfigOrCopy(const std::wstring& path, uint32_t waitMs) {
  const std::wstring copyPath = ConfigCopyPath(path);
  const ULONGLONG deadline = GetTickCount64() + waitMs;
  for (;;) {
    const ConfigRead file = ReadConfigFile(path);
    if (file == ConfigRead::Good) {
      HeldBackFile().clear();
      // An older version's file holds the pattern in plain dots: taken over
      // at once, saved with its verifier (and the last good copy with it).
      if (StoredFormOf(Config.Pattern) == StoredPatternForm::Plain) SaveQuietly(path);
      return 0;
    }
    ConfigRecord fromCopy;
    const ConfigRead copy = ReadConfigRecord(copyPath, fromCopy);
    const bool waitLonger = GetTickCount64() < deadline;
    if (file != ConfigRead::Unreadable) {
      // Missing or damaged: the copy stands in and puts the file back.
      if (copy == ConfigRead::Good) {
        Config = fromCopy;
        HeldBackFile().clear();
        // Quietly: a damaged file with a good copy is no news.
        SaveQuietly(path);
        return 0;
      }
      if (copy != ConfigRead::Unreadable) {
        HeldBackFile().clear();
        return 1;
      }
    }
    // The file, or the copy that is all there is, cannot be opened now (a
    // backup or a virus scan holding it): tried again for a few seconds.
    if (waitLonger) {
      Sleep(kBusyPollMs);
      continue;
    }
    if (file == ConfigRead::Unreadable && copy == ConfigRead::Good) {
      // Only the copy could be read: it is what the user last saved. The file
      // is left as it is.
      Config = fromCopy;
      return 0;
    }
    if (file == ConfigRead::Unreadable) HeldBackFile() = path;
    return 2;
  }
}
