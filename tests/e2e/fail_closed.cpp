// The program fails closed: a start that was to lock locks, whatever is
// wrong with the configuration file or with the single-instance mutex, and
// never opens settings that no pattern guards.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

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

class FailClosed : public ::testing::Test {
 protected:
  void TearDown() override {
    e2e::KillAll(L"Padlume.exe");
    DeleteConfigAndCopy();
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
  EXPECT_EQ(*restored, *good) << "the file was not put back from its copy";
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
