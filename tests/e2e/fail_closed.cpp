// The program fails closed: a start that was to lock locks, whatever is
// wrong with the configuration file or with the single-instance mutex, and
// never opens settings that no pattern guards.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "tests/e2e/driver/LockSession.h"

namespace {

const std::vector<int32_t> kOtherPattern = {1, 2, 3, 6, 9};

std::wstring CopyPath() { return e2e::PadlumeConfigPath() + L".good"; }

void DeleteConfigAndCopy() {
  DeleteFileW(e2e::PadlumeConfigPath().c_str());
  DeleteFileW(CopyPath().c_str());
}

bool WriteFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  UniqueKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) &&
         wrote == bytes.size();
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

std::wstring UserSid() {
  HANDLE raw = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw);
  UniqueKernelHandle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (!size || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return L"";
  LPWSTR text = nullptr;
  ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text);
  std::wstring sid = text ? text : L"";
  if (text) LocalFree(text);
  return sid;
}

// A file of about 2 GB that takes no disk space: `head`, then a hole.
bool WriteHugeSparseFile(const std::wstring& path, const std::vector<uint8_t>& head) {
  UniqueKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  if (!WriteFile(file.get(), head.data(), static_cast<DWORD>(head.size()), &wrote, nullptr)) return false;
  LARGE_INTEGER end{};
  end.QuadPart = 0x7FFFF000;
  return SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.get());
}

LONGLONG SizeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::vector<uint8_t> RecordBytes(const ConfigRecord& record) {
  const auto bytes = EncodeConfig(record, SystemAnsiCodec());
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The log-on lock is up with the program's own windows only.
bool WaitStartupLocked(DWORD pid, int timeoutMs) {
  return e2e::WaitFor(
      [&] {
        HWND pattern = e2e::FindTopWindow(pid, L"PadlumePattern", nullptr);
        return pattern && e2e::FindTopWindow(pid, L"PadlumeCover", nullptr) && GetForegroundWindow() == pattern;
      },
      timeoutMs);
}

class FailClosed : public ::testing::Test {
 protected:
  void TearDown() override {
    e2e::KillAll(L"Padlume.exe");
    DeleteConfigAndCopy();
    e2e::SetAppValue(L"FirstRun", std::nullopt);
    e2e::CleanUpMachine();
  }
};

}  // namespace

// With neither the file nor its copy, "/StartupLock" locks at once (and asks
// Windows to lock its session, which Wine does not do) instead of showing
// the settings that would let anyone set a pattern of their own.
TEST_F(FailClosed, WithoutAConfigurationTheStartupLockLocksInsteadOfOpeningTheSettings) {
  e2e::PrepareMachine();
  const struct {
    const char* label;
    std::vector<uint8_t> file;  // empty: no file
  } cases[] = {
      {"no file", {}},
      {"a damaged file", std::vector<uint8_t>(40, 0x41)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DeleteConfigAndCopy();
    if (!c.file.empty()) {
      ASSERT_TRUE(WriteFileBytes(e2e::PadlumeConfigPath(), c.file));
    }
    auto padlume = e2e::Program::Start(L"Padlume.exe", L"/StartupLock");
    const bool locked = e2e::WaitFor(
        [&] {
          return e2e::FindTopWindow(padlume.Pid(), L"PadlumeCover", nullptr) &&
                 e2e::FindTopWindow(padlume.Pid(), L"PadlumePattern", nullptr);
        },
        15000);
    EXPECT_TRUE(locked) << "no lock; showing: " << Narrow(e2e::StrayWindow(padlume.Pid()));
    e2e::Settle(500);
    EXPECT_EQ(e2e::StrayWindow(padlume.Pid()), L"");
    padlume.Kill();
    padlume.WaitExit(5000);
  }
}

// The last good copy of the configuration stands in for a damaged file: the
// lock opens with the pattern the user saved, not with the default one.
TEST_F(FailClosed, ADamagedFileIsReplacedByTheLastGoodCopy) {
  e2e::PrepareMachine();
  e2e::LockSettings settings;
  settings.pattern = kOtherPattern;
  e2e::WriteConfig(e2e::ConfigOf(settings));
  const auto good = e2e::ReadConfigBytes();
  ASSERT_TRUE(good);
  ASSERT_TRUE(WriteFileBytes(CopyPath(), *good));
  ASSERT_TRUE(WriteFileBytes(e2e::PadlumeConfigPath(), std::vector<uint8_t>(good->begin(), good->begin() + 50)));

  auto program = e2e::Program::Start(L"Padlume.exe", L"/StartupLock");
  const bool locked = e2e::WaitFor(
      [&] {
        return e2e::FindTopWindow(program.Pid(), L"PadlumePattern", nullptr) &&
               GetForegroundWindow() == e2e::FindTopWindow(program.Pid(), L"PadlumePattern", nullptr);
      },
      15000);
  ASSERT_TRUE(locked) << Narrow(e2e::StrayWindow(program.Pid()));
  EXPECT_EQ(e2e::StrayWindow(program.Pid()), L"");
  const auto restored = e2e::ReadConfigBytes();
  ASSERT_TRUE(restored);
  EXPECT_TRUE(e2e::TakenOver(restored, *good)) << "the file was not put back from its copy";
  program.Kill();
}

// A second start with "/StartupLock" is not dropped: the running instance locks.
TEST_F(FailClosed, ASecondStartWithStartupLockLocksTheRunningInstance) {
  auto padlume = e2e::Padlume::Start({}, false);
  ASSERT_TRUE(e2e::WaitFor([&] { return FindWindowW(L"PadlumeFrmTray", nullptr) != nullptr; }, 15000));
  EXPECT_FALSE(padlume.IsLocked());
  auto second = e2e::Program::Start(L"Padlume.exe", L"/StartupLock");
  EXPECT_TRUE(second.WaitExit(15000)) << "the second instance stays";
  EXPECT_TRUE(padlume.WaitLocked()) << "the running instance did not lock";
  EXPECT_TRUE(padlume.process().Running());
}

// The mutex is the user's own: another program that creates the old shared
// name first no longer silences every start, and the mutex admits only the
// user (one allowing entry, for the user's SID).
TEST_F(FailClosed, TheSingleInstanceMutexIsTheUsersOwn) {
  e2e::KillAll(L"Padlume.exe");
  UniqueKernelHandle squatter(CreateMutexW(nullptr, FALSE, L"Local\\Padlume.SingleInstance"));
  ASSERT_TRUE(squatter);
  auto padlume = e2e::Padlume::Start({});
  EXPECT_TRUE(padlume.WaitLocked()) << "a mutex made by another program silenced the start";

  const std::wstring sid = UserSid();
  ASSERT_FALSE(sid.empty());
  UniqueKernelHandle mutex(OpenMutexW(READ_CONTROL, FALSE, (L"Local\\Padlume.SingleInstance." + sid).c_str()));
  ASSERT_TRUE(mutex) << "no mutex named for the user";
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetSecurityInfo(mutex.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(dacl, nullptr) << "no DACL: everyone may open it";
  ASSERT_EQ(dacl->AceCount, 1);
  void* ace = nullptr;
  ASSERT_TRUE(GetAce(dacl, 0, &ace));
  auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  LPWSTR aceSid = nullptr;
  ASSERT_TRUE(ConvertSidToStringSidW(reinterpret_cast<PSID>(&allowed->SidStart), &aceSid));
  EXPECT_EQ(std::wstring(aceSid), sid);
  LocalFree(aceSid);
  LocalFree(descriptor);
}

// A log-on lock (or a relock) with a first run pending, as an upgrade leaves
// it: locked at once with the user's pattern, no first-run message and no
// settings, the file unchanged; FirstRun waits for the next ordinary start.
TEST_F(FailClosed, ALockStartWithAFirstRunPendingLocksWithTheUsersPattern) {
  e2e::LockSettings settings;
  settings.pattern = kOtherPattern;
  e2e::PrepareMachine(e2e::ConfigOf(settings));
  const auto before = e2e::ReadConfigBytes();
  ASSERT_TRUE(before);
  e2e::SetAppValue(L"FirstRun", std::wstring(L"0"));

  auto program = e2e::Program::Start(L"Padlume.exe", L"/StartupLock");
  ASSERT_TRUE(WaitStartupLocked(program.Pid(), 10000)) << Narrow(e2e::StrayWindow(program.Pid()));
  e2e::Settle(500);
  EXPECT_EQ(e2e::StrayWindow(program.Pid()), L"") << "a message or the settings at the lock";
  EXPECT_EQ(e2e::AppValue(L"FirstRun").value_or(L""), L"0");

  e2e::DrawPattern(e2e::LockPath(e2e::Layout(0), kOtherPattern));
  EXPECT_TRUE(e2e::WaitUnlocked(program.Pid(), 15000)) << "the user's pattern did not open the lock: "
                                                       << e2e::LockSummary(program.Pid());
  EXPECT_EQ(e2e::StrayWindow(program.Pid()), L"");
  EXPECT_TRUE(e2e::TakenOver(e2e::ReadConfigBytes(), *before)) << "the settings file was rewritten but for the pattern";
  EXPECT_EQ(e2e::AppValue(L"FirstRun").value_or(L""), L"0") << "FirstRun is no longer left for the next start";
}

// Files of about 2 GB at a log-on lock: a damaged one with a good copy, and a
// good record with a huge tail and an alarm mode out of range. Each locks
// without a crash; the save that puts the damaged one back from its copy
// works; one wrong pattern at the lock raises the siren and nothing ends.
TEST_F(FailClosed, HugeAndOutOfRangeFilesLockWithoutACrash) {
  e2e::LockSettings settings;
  settings.pattern = kOtherPattern;
  settings.alertThreshold = 1;
  const std::vector<uint8_t> good = RecordBytes(e2e::ConfigOf(settings));
  ConfigRecord wild = e2e::ConfigOf(settings);
  wild.AlertMode = 9;
  const struct {
    const char* label;
    std::vector<uint8_t> fileHead, copy;  // copy empty: none
    bool drawWrong;
  } cases[] = {
      {"damaged, 2 GB, with a good copy", std::vector<uint8_t>(100, 0x41), good, false},
      {"good record, 2 GB tail, alarm mode 9", RecordBytes(wild), {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    e2e::PrepareMachine(e2e::ConfigOf(settings));
    DeleteConfigAndCopy();
    ASSERT_TRUE(WriteHugeSparseFile(e2e::PadlumeConfigPath(), c.fileHead));
    if (!c.copy.empty()) {
      ASSERT_TRUE(WriteFileBytes(CopyPath(), c.copy));
    }

    auto program = e2e::Program::Start(L"Padlume.exe", L"/StartupLock");
    ASSERT_TRUE(WaitStartupLocked(program.Pid(), 15000)) << Narrow(e2e::StrayWindow(program.Pid()));
    if (!c.copy.empty()) {
      // Put back from the copy: the record and at most 64 KB of the old tail.
      EXPECT_EQ(SizeOf(e2e::PadlumeConfigPath()), static_cast<LONGLONG>(kConfigFileSize + 64 * 1024));
      const auto head = e2e::ReadFileBytes(e2e::PadlumeConfigPath());
      ASSERT_TRUE(head && head->size() >= kConfigFileSize);
      EXPECT_TRUE(e2e::TakenOver(head, good)) << "the record is not the copy's";
    }
    if (c.drawWrong) {
      e2e::DrawPattern(e2e::LockPath(e2e::Layout(0), {7, 8, 9}));
      e2e::Settle(1500);
      EXPECT_TRUE(program.Running()) << "the wrong pattern ended the program";
      EXPECT_TRUE(WaitStartupLocked(program.Pid(), 3000)) << Narrow(e2e::StrayWindow(program.Pid()));
    } else {
      e2e::DrawPattern(e2e::LockPath(e2e::Layout(0), kOtherPattern));
      EXPECT_TRUE(e2e::WaitUnlocked(program.Pid(), 15000)) << e2e::LockSummary(program.Pid());
    }
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(e2e::StrayWindow(program.Pid()), L"");
    e2e::KillAll(L"Padlume.exe");
  }
}

// Both settings files held open without sharing (a backup or a virus scan)
// at a log-on lock and let go 2 s later: the program waits for them, locks
// with the user's pattern, and writes neither.
TEST_F(FailClosed, SettingsFilesHeldOpenAtALockStartAreWaitedFor) {
  e2e::LockSettings settings;
  settings.pattern = kOtherPattern;
  e2e::PrepareMachine(e2e::ConfigOf(settings));
  const auto good = e2e::ReadConfigBytes();
  ASSERT_TRUE(good);
  ASSERT_TRUE(WriteFileBytes(CopyPath(), *good));

  auto hold = [](const std::wstring& path) {
    return UniqueKernelHandle(
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  };
  UniqueKernelHandle file = hold(e2e::PadlumeConfigPath()), copy = hold(CopyPath());
  ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
  ASSERT_NE(copy.get(), INVALID_HANDLE_VALUE);
  auto program = e2e::Program::Start(L"Padlume.exe", L"/StartupLock");
  e2e::Settle(2000);  // how long the scan holds them
  file.reset();
  copy.reset();

  ASSERT_TRUE(WaitStartupLocked(program.Pid(), 15000)) << Narrow(e2e::StrayWindow(program.Pid()));
  EXPECT_EQ(e2e::StrayWindow(program.Pid()), L"");
  e2e::DrawPattern(e2e::LockPath(e2e::Layout(0), kOtherPattern));
  EXPECT_TRUE(e2e::WaitUnlocked(program.Pid(), 15000)) << "the user's pattern did not open the lock: "
                                                       << e2e::LockSummary(program.Pid());
  EXPECT_TRUE(e2e::TakenOver(e2e::ReadConfigBytes(), *good)) << "the settings file was rewritten but for the pattern";
  EXPECT_TRUE(e2e::TakenOver(e2e::ReadFileBytes(CopyPath()), *good)) << "the last good copy was rewritten but for the pattern";
}
