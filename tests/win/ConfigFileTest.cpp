// Working paths and the configuration file, with real files in the test
// prefix and the Chinese code page.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/ConfigFile.h"
#include "core/PatternHash.h"
#include "core/rules/PatternVerifier.h"
#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "lockscreen/rules/GridModel.h"

namespace {

struct RecordedMessage {
  std::wstring text, caption;
  UINT flags;
};

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"padlume_config_test\\";
    RemoveFolder();
    CreateDirectoryW(folder_.c_str(), nullptr);
    path_ = folder_ + L"OvixPLS.cfg";
    previousSink_ = SetMessageSink([this](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
      messages_.push_back({text, caption, flags});
      return IDOK;
    });
    saved_ = Config;
    Config = ConfigRecord();
  }
  void TearDown() override {
    SetMessageSink(previousSink_);
    Config = saved_;
    RemoveFolder();
  }
  void RemoveFolder() {
    std::wstring from = folder_;
    from.pop_back();
    from.push_back(L'\0');
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
  }

  static void WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    CloseHandle(file);
    ASSERT_EQ(wrote, bytes.size());
  }
  static std::vector<uint8_t> ReadBytes(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
  }
  // A good record with the defaults, as bytes.
  static std::vector<uint8_t> GoodRecord(uint8_t gridSize = 0) {
    ConfigRecord r;
    ApplyDefaultValues(r);
    SetDefaultPattern(r);
    r.GridSize = gridSize;
    r.Signature = kConfigSignature;
    const auto bytes = EncodeConfig(r, SystemAnsiCodec());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  void ExpectOneMessage(const wchar_t* text) {
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, text);
    EXPECT_EQ(messages_[0].caption, L"Ovix PC Lock");
    EXPECT_EQ(messages_[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    messages_.clear();
  }

  std::wstring folder_, path_;
  std::vector<RecordedMessage> messages_;
  MessageSink previousSink_;
  ConfigRecord saved_;
};

TEST_F(ConfigFileTest, LoadRefusesMissingShortAndUnsignedFiles) {
  EXPECT_EQ(LoadConfig(path_), 1);  // missing: no message
  EXPECT_TRUE(messages_.empty());

  // Short files, down to the one whose only missing byte is the last
  // (zero) byte of the signature.
  for (std::size_t size : {0u, 100u, 562u, 565u}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> shortFile = GoodRecord();
    shortFile.resize(size);
    WriteBytes(path_, shortFile);
    EXPECT_EQ(LoadConfig(path_), 1);
    ExpectOneMessage(L"Reading configuration file failed! ");
  }
  EXPECT_EQ(Config.AutoLockSeconds, 180);  // what was read stays in Config

  std::vector<uint8_t> wrongSignature = GoodRecord();
  wrongSignature[562] = 0x20;  // 20000
  WriteBytes(path_, wrongSignature);
  EXPECT_EQ(LoadConfig(path_), 1);
  ExpectOneMessage(L"Reading configuration file failed! ");

  // A folder exists but cannot be read as a file.
  EXPECT_EQ(LoadConfig(folder_), 1);
  ExpectOneMessage(L"Reading configuration file failed! ");
}

TEST_F(ConfigFileTest, LoadRefusesAStoredPatternNoDrawingOrEveryDrawingMatches) {
  const struct {
    const char* name;
    std::vector<int32_t> dots;
    uint8_t gridSize;
  } cases[] = {
      {"empty", {}, 0},
      {"all zero on 5 x 5", {}, 2},
      {"dot outside the grid", {1, 2, 10}, 0},
      {"dot 17 on 4 x 4", {16, 17}, 1},
      {"repeated dot", {1, 5, 1}, 0},
      {"negative dot", {-1, 2}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = GoodRecord(c.gridSize);
    for (std::size_t i = 1; i < kPatternLength; ++i) {
      const int32_t dot = i <= c.dots.size() ? c.dots[i - 1] : 0;
      for (std::size_t b = 0; b < 4; ++b) {
        bytes[ConfigOffset::Pattern + 4 * i + b] = static_cast<uint8_t>((static_cast<uint32_t>(dot) >> (8 * b)) & 0xFF);
      }
    }
    WriteBytes(path_, bytes);
    EXPECT_EQ(LoadConfig(path_), 1);
    ExpectOneMessage(L"Reading configuration file failed! ");
  }
}

TEST_F(ConfigFileTest, LoadForcesAnUnknownGridSizeToThreeByThree) {
  WriteBytes(path_, GoodRecord(7));
  EXPECT_EQ(LoadConfig(path_), 0);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Config.GridSize, 0);

  WriteBytes(path_, GoodRecord(2));
  EXPECT_EQ(LoadConfig(path_), 0);
  EXPECT_EQ(Config.GridSize, 2);
}

TEST_F(ConfigFileTest, SaveWritesTheRecordAndLoadReadsItBack) {
  ApplyDefaultValues(Config);
  SetDefaultPattern(Config);
  Config.AlertWord = FixedText(L"请别碰我的电脑！", kAlertWordLength);
  Config.BackgroundImage = FixedText(L"C:\\图片\\背景.jpg", kBackgroundImageLength);
  Config.LockKeyboard = 1;
  Config.Signature = 0;
  EXPECT_EQ(SaveConfig(path_), 0);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Config.Signature, kConfigSignature);

  const std::vector<uint8_t> bytes = ReadBytes(path_);
  ASSERT_EQ(bytes.size(), kConfigFileSize);
  EXPECT_FALSE(FileExists(path_ + L".tmp"));
  const std::string word = ToAnsi(L"请别碰我的电脑！");
  ASSERT_EQ(word.size(), 16u);
  EXPECT_EQ(std::string(bytes.begin() + 430, bytes.begin() + 446), word);
  EXPECT_EQ(std::string(bytes.begin() + 446, bytes.begin() + 558), std::string(112, ' '));
  EXPECT_EQ(bytes[562], 0x21);
  EXPECT_EQ(bytes[563], 0x4E);
  EXPECT_EQ(bytes[ConfigOffset::Pattern], 1) << "the pattern is saved as its verifier";

  const ConfigRecord written = Config;
  Config = ConfigRecord();
  EXPECT_EQ(LoadConfig(path_), 0);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(TrimNull(Config.AlertWord), L"请别碰我的电脑！");
  EXPECT_EQ(Config.AlertWord.size(), kAlertWordLength);
  EXPECT_EQ(TrimNull(Config.BackgroundImage), L"C:\\图片\\背景.jpg");
  EXPECT_EQ(Config.Pattern, written.Pattern);
  EXPECT_EQ(Config.LockKeyboard, 1);
  EXPECT_EQ(Config.AutoHideSeconds, 60);
}

TEST_F(ConfigFileTest, SaveOverALongerFileKeepsItsTail) {
  std::vector<uint8_t> foreign(700);
  for (std::size_t i = 0; i < foreign.size(); ++i) foreign[i] = static_cast<uint8_t>(i * 7);
  WriteBytes(path_, foreign);

  ApplyDefaultValues(Config);
  SetDefaultPattern(Config);
  EXPECT_EQ(SaveConfig(path_), 0);
  const std::vector<uint8_t> bytes = ReadBytes(path_);
  ASSERT_EQ(bytes.size(), 700u);
  EXPECT_TRUE(std::equal(bytes.begin() + 566, bytes.end(), foreign.begin() + 566));
  const auto record = EncodeConfig(Config, SystemAnsiCodec());
  EXPECT_TRUE(std::equal(record.begin(), record.end(), bytes.begin()));

  Config = ConfigRecord();
  EXPECT_EQ(LoadConfig(path_), 0);
  EXPECT_EQ(Config.AutoLockSeconds, 180);
}

TEST_F(ConfigFileTest, SaveThatCannotWriteTellsTheUserAndLeavesTheFile) {
  EXPECT_EQ(SaveConfig(folder_ + L"missing\\OvixPLS.cfg"), 1);
  ExpectOneMessage(L"Saving configuration file failed! ");

  // The target is a folder: nothing is replaced, no temporary file stays.
  const std::wstring target = folder_ + L"AFolder";
  CreateDirectoryW(target.c_str(), nullptr);
  EXPECT_EQ(SaveConfig(target), 1);
  ExpectOneMessage(L"Saving configuration file failed! ");
  EXPECT_EQ(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_FALSE(FileExists(target + L".tmp"));

  // A read-only file keeps its old record.
  WriteBytes(path_, GoodRecord(1));
  SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY);
  Config.GridSize = 2;
  EXPECT_EQ(SaveConfig(path_), 1);
  ExpectOneMessage(L"Saving configuration file failed! ");
  SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(path_), GoodRecord(1));
}

TEST_F(ConfigFileTest, FileExistsCountsFilesAndFolders) {
  WriteBytes(path_, {1});
  EXPECT_TRUE(FileExists(path_));
  EXPECT_TRUE(FileExists(L"  " + path_ + L"  "));
  EXPECT_TRUE(FileExists(path_ + std::wstring(L"\0junk", 5)));
  EXPECT_TRUE(FileExists(folder_));
  EXPECT_FALSE(FileExists(folder_ + L"nothing.cfg"));
  EXPECT_FALSE(FileExists(L""));
  EXPECT_FALSE(FileExists(L"   "));
}

TEST_F(ConfigFileTest, InitPathsEndEveryFolderInOneBackslash) {
  InitPaths();
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring program(module);
  EXPECT_EQ(Paths::AppPath, program.substr(0, program.rfind(L'\\') + 1));

  const std::wstring appData = GetSpecialFolder(26);
  ASSERT_FALSE(appData.empty());
  EXPECT_EQ(appData.back(), L'\\');
  EXPECT_NE(appData.substr(appData.size() - 2), L"\\\\");
  EXPECT_EQ(Paths::ConfigFolder, appData + L"Brevane\\");
  EXPECT_TRUE(FileExists(Paths::ConfigFolder));
  EXPECT_EQ(Paths::ConfigFilePath, Paths::ConfigFolder + L"OvixPLS.cfg");

  ASSERT_FALSE(Paths::TempPath.empty());
  EXPECT_EQ(Paths::TempPath.back(), L'\\');
  EXPECT_NE(Paths::TempPath.substr(Paths::TempPath.size() - 2), L"\\\\");
}

}  // namespace

// Each successful save leaves a last good copy beside the file; a missing or
// damaged file is then read from the copy and put back, without a message.
TEST_F(ConfigFileTest, AMissingOrDamagedFileIsReadFromItsLastGoodCopy) {
  ApplyDefaultValues(Config);
  SetDefaultPattern(Config);
  Config.AutoLockSeconds = 321;
  ASSERT_EQ(SaveConfig(path_), 0);
  const std::vector<uint8_t> good = ReadBytes(path_);
  EXPECT_EQ(ReadBytes(ConfigCopyPath(path_)), good);
  EXPECT_FALSE(FileExists(ConfigCopyPath(path_) + L".tmp"));

  std::vector<uint8_t> unsigned_ = good;
  unsigned_[562] = 0;
  const struct {
    const char* label;
    std::vector<uint8_t> file;  // empty: no file at all
  } damage[] = {
      {"missing", {}},
      {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
      {"empty", std::vector<uint8_t>{0}},
      {"wrong signature", unsigned_},
  };
  for (const auto& d : damage) {
    SCOPED_TRACE(d.label);
    DeleteFileW(path_.c_str());
    if (!d.file.empty()) WriteBytes(path_, d.label == std::string("empty") ? std::vector<uint8_t>{} : d.file);
    Config = ConfigRecord();
    EXPECT_EQ(LoadConfigOrCopy(path_), 0);
    EXPECT_EQ(Config.AutoLockSeconds, 321);
    EXPECT_EQ(ReadBytes(path_), good) << "the file was not put back from the copy";
    EXPECT_TRUE(messages_.empty());
    messages_.clear();
  }

  // Neither the file nor the copy: 1, still without a message (the caller tells the user).
  WriteBytes(path_, std::vector<uint8_t>(good.begin(), good.begin() + 10));
  WriteBytes(ConfigCopyPath(path_), std::vector<uint8_t>(good.begin(), good.begin() + 10));
  EXPECT_EQ(LoadConfigOrCopy(path_), 1);
  EXPECT_TRUE(messages_.empty());
  DeleteFileW(path_.c_str());
  DeleteFileW(ConfigCopyPath(path_).c_str());
  EXPECT_EQ(LoadConfigOrCopy(path_), 1);

  // The sink of the caller is back afterwards.
  ShowMessage(L"after", L"Ovix PC Lock", MB_ICONWARNING);
  ExpectOneMessage(L"after");
}

namespace {

// A file of about 2 GB that takes no disk space: the record, then a hole.
void MakeHugeSparseFile(const std::wstring& path, const std::vector<uint8_t>& head) {
  UniqueKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
  DWORD wrote = 0;
  ASSERT_TRUE(WriteFile(file.get(), head.data(), static_cast<DWORD>(head.size()), &wrote, nullptr));
  LARGE_INTEGER end{};
  end.QuadPart = 0x7FFFF000;
  ASSERT_TRUE(SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(file.get()));
}

LONGLONG SizeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Opened without sharing, as a backup or a virus scan may hold a file.
UniqueKernelHandle HoldOpen(const std::wstring& path) {
  return UniqueKernelHandle(
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

}  // namespace

// A file of any size is read only as far as the record and the tail a save
// keeps: a 2 GB file loads, and a save over it writes the record and the
// first 64 KB after it.
TEST_F(ConfigFileTest, AHugeFileLoadsAndIsSavedWithoutBeingReadWhole) {
  const std::vector<uint8_t> good = GoodRecord();
  MakeHugeSparseFile(path_, good);
  ASSERT_EQ(SizeOf(path_), 0x7FFFF000);
  EXPECT_EQ(LoadConfig(path_), 0);
  EXPECT_TRUE(messages_.empty());

  Config.AutoLockSeconds = 600;
  EXPECT_EQ(SaveConfig(path_), 0);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(SizeOf(path_), static_cast<LONGLONG>(kConfigFileSize + 64 * 1024));
  Config = ConfigRecord();
  EXPECT_EQ(LoadConfig(path_), 0);
  EXPECT_EQ(Config.AutoLockSeconds, 600);

  // Damaged and huge, with a good copy: the copy puts it back.
  MakeHugeSparseFile(path_, std::vector<uint8_t>(100, 0));
  Config = ConfigRecord();
  EXPECT_EQ(LoadConfigOrCopy(path_, 0), 0);
  EXPECT_EQ(Config.AutoLockSeconds, 600);
  EXPECT_EQ(SizeOf(path_), static_cast<LONGLONG>(kConfigFileSize + 64 * 1024));
}

// Out-of-range options in a signed record with a usable pattern are brought
// back on load (the alarm's fields are left as read); the record stays good.
TEST_F(ConfigFileTest, LoadBringsOutOfRangeOptionsBack) {
  ConfigRecord r;
  ApplyDefaultValues(r);
  SetDefaultPattern(r);
  r.AlertMode = 9;
  r.AlertThreshold = -1;
  r.AutoLockSeconds = -5;
  r.Signature = kConfigSignature;
  const auto bytes = EncodeConfig(r, SystemAnsiCodec());
  WriteBytes(path_, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_EQ(LoadConfig(path_), 0);
  EXPECT_EQ(Config.AlertMode, 9);
  EXPECT_EQ(Config.AlertThreshold, -1);
  EXPECT_EQ(Config.AutoLockSeconds, 180);
  EXPECT_TRUE(messages_.empty());
}

// A file that cannot be opened now is not a damaged one: it is tried again,
// and while it could not be read no automatic save writes over it.
TEST_F(ConfigFileTest, AFileThatCannotBeOpenedNowIsTriedAgainAndNotOverwritten) {
  ApplyDefaultValues(Config);
  SetDefaultPattern(Config);
  Config.AutoLockSeconds = 321;
  ASSERT_EQ(SaveConfig(path_), 0);
  const std::vector<uint8_t> good = ReadBytes(path_);
  const std::wstring copy = ConfigCopyPath(path_);

  {
    SCOPED_TRACE("both held for a moment");
    UniqueKernelHandle file = HoldOpen(path_), copyFile = HoldOpen(copy);
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    ASSERT_NE(copyFile.get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadConfigFile(path_), ConfigRead::Unreadable);
    std::thread release([&] {
      Sleep(400);  // the scan that holds them
      file.reset();
      copyFile.reset();
    });
    Config = ConfigRecord();
    EXPECT_EQ(LoadConfigOrCopy(path_, 5000), 0);
    release.join();
    EXPECT_EQ(Config.AutoLockSeconds, 321);
    EXPECT_EQ(ReadBytes(path_), good);
    EXPECT_TRUE(messages_.empty());
  }
  {
    SCOPED_TRACE("the file held throughout, the copy readable");
    UniqueKernelHandle file = HoldOpen(path_);
    Config = ConfigRecord();
    EXPECT_EQ(LoadConfigOrCopy(path_, 200), 0);
    EXPECT_EQ(Config.AutoLockSeconds, 321);
    file.reset();
    EXPECT_EQ(ReadBytes(path_), good) << "the file was written from the copy";
  }
  {
    SCOPED_TRACE("both held throughout");
    UniqueKernelHandle file = HoldOpen(path_), copyFile = HoldOpen(copy);
    Config = ConfigRecord();
    EXPECT_EQ(LoadConfigOrCopy(path_, 200), 2);
    file.reset();
    copyFile.reset();
    // What is in memory now is not the user's: an automatic save leaves the file.
    ApplyDefaultValues(Config);
    SetDefaultPattern(Config);
    EXPECT_EQ(SaveConfig(path_), 1);
    EXPECT_EQ(ReadBytes(path_), good);
    EXPECT_EQ(ReadBytes(copy), good);
    // The user's own save in the settings writes it.
    EXPECT_EQ(SaveConfig(path_, ConfigSave::ByUser), 0);
    Config = ConfigRecord();
    EXPECT_EQ(LoadConfig(path_), 0);
    EXPECT_EQ(Config.AutoLockSeconds, 180);
    EXPECT_EQ(SaveConfig(path_), 0) << "automatic saves are allowed again";
  }
  messages_.clear();
}

// A file that can neither be read nor saved while held: the save says so.
TEST_F(ConfigFileTest, ASaveWhileTheFileIsHeldFailsAndKeepsIt) {
  ApplyDefaultValues(Config);
  SetDefaultPattern(Config);
  ASSERT_EQ(SaveConfig(path_), 0);
  const std::vector<uint8_t> good = ReadBytes(path_);
  UniqueKernelHandle file = HoldOpen(path_);
  Config.AutoLockSeconds = 900;
  EXPECT_EQ(SaveConfig(path_), 1);
  ExpectOneMessage(L"Saving configuration file failed! ");
  file.reset();
  EXPECT_EQ(ReadBytes(path_), good);
  EXPECT_FALSE(FileExists(path_ + L".tmp"));
}

namespace {
std::vector<int32_t> DefaultDots() {
  ConfigRecord r;
  SetDefaultPattern(r);
  return std::vector<int32_t>(r.Pattern.begin(), r.Pattern.end());
}
}  // namespace

// A file an older version wrote (plain dots) is read, and rewritten at once
// with the verifier beside its last good copy: the same 566 bytes but for the
// pattern, no dot left. The next load finds nothing to take over.
TEST_F(ConfigFileTest, OlderFileWithPlainDotsIsTakenOverAtTheFirstLoad) {
  const std::vector<uint8_t> older = GoodRecord();
  WriteBytes(path_, older);
  EXPECT_EQ(LoadConfigOrCopy(path_, 0), 0);
  EXPECT_TRUE(messages_.empty());

  const std::vector<uint8_t> bytes = ReadBytes(path_);
  ASSERT_EQ(bytes.size(), kConfigFileSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i >= ConfigOffset::Pattern && i < ConfigOffset::Pattern + 4 * kPatternLength) continue;
    EXPECT_EQ(bytes[i], older[i]) << "byte " << i;
  }
  const ConfigRecord read = DecodeConfig(bytes, SystemAnsiCodec());
  EXPECT_EQ(StoredFormOf(read.Pattern), StoredPatternForm::Verifier);
  EXPECT_EQ(read.Pattern, Config.Pattern);
  EXPECT_EQ(ReadBytes(ConfigCopyPath(path_)), bytes);
  EXPECT_TRUE(PatternMatches(read.Pattern, DefaultDots(), 9));
  std::vector<int32_t> other = DefaultDots();
  std::swap(other[1], other[2]);
  EXPECT_FALSE(PatternMatches(read.Pattern, other, 9));

  EXPECT_EQ(LoadConfigOrCopy(path_, 0), 0);
  EXPECT_EQ(ReadBytes(path_), bytes);
}

// A verifier that does not read back is a damaged file, as any other damage.
TEST_F(ConfigFileTest, LoadRefusesADamagedVerifier) {
  ApplyDefaultValues(Config);
  SetDefaultPattern(Config);
  ASSERT_EQ(SaveConfig(path_), 0);
  const std::vector<uint8_t> good = ReadBytes(path_);
  const struct {
    const char* name;
    std::size_t element;
    int32_t value;
  } cases[] = {
      {"another version", 0, 2},
      {"no iterations", 1, 0},
      {"short salt", 2, 8},
      {"short key", 3, 16},
      {"something after the key", 20, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = good;
    for (std::size_t b = 0; b < 4; ++b) {
      bytes[ConfigOffset::Pattern + 4 * c.element + b] = static_cast<uint8_t>((static_cast<uint32_t>(c.value) >> (8 * b)) & 0xFF);
    }
    WriteBytes(path_, bytes);
    EXPECT_EQ(LoadConfig(path_), 1);
    ExpectOneMessage(L"Reading configuration file failed! ");
  }
}
