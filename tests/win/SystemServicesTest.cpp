/*
 * Runs system services against the real system, with fakes where a call must be watched. The
 * dial-up hang-up is driven through HangUpConnectionsWith with two plain-function fakes; because
 * they carry no context, they report what they saw through the global Ras, which each case resets
 * first. The idle counter is checked with real mouse moves. The startup Run value is checked under
 * RunValueGuard, which puts back the value the test found. The version check and the alarm sound
 * are checked through a message sink and a direct play-and-stop.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/ConfigFile.h"
#include "core/Win32Util.h"
#include "session/ModFunction.h"
#include "settings/ConfigActions.h"
#include "core/Registry.h"
#include "tests/e2e/driver/Driver.h"

namespace {

// What the fakes saw: the buffer size and first record's size field given to the enumerator, the
// result and count it returns, and each handle hung up, in call order.
struct FakeRas {
  DWORD sizeGiven = 0;
  DWORD firstRecordSize = 0;
  DWORD result = 0;
  DWORD count = 0;
  std::vector<HANDLE> hungUp;
};
FakeRas Ras;

// Writes the handle 0x1000 + i at offset 4 of every record; for example, record 2 gets 0x1002 at 2
// * kRasConnSize + 4. It returns the case's count and result whatever the buffer holds, so a count
// of 1000 tests that the caller stops at the records it has.
DWORD WINAPI FakeEnum(void* connections, DWORD* bufferSize, DWORD* count) {
  Ras.sizeGiven = *bufferSize;
  std::memcpy(&Ras.firstRecordSize, connections, 4);
  auto* bytes = static_cast<unsigned char*>(connections);
  // Fill every record the buffer can hold with a recognisable handle.
  for (DWORD i = 0; i < kRasConnCount; ++i) {
    HANDLE h = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x1000 + i));
    std::memcpy(bytes + i * kRasConnSize + 4, &h, sizeof(h));
  }
  *count = Ras.count;
  return Ras.result;
}

DWORD WINAPI FakeHangUp(HANDLE connection) {
  Ras.hungUp.push_back(connection);
  return 0;
}

// The same handle sequence FakeEnum writes, 0x1000 to 0x1000 + n - 1, so an expected list also
// fixes the order of the hang-ups.
std::vector<HANDLE> Handles(DWORD n) {
  std::vector<HANDLE> v;
  for (DWORD i = 0; i < n; ++i) v.push_back(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x1000 + i)));
  return v;
}

}  // namespace

TEST(HangUpConnections, HangsUpEveryEnumeratedConnectionInOrder) {
  const struct {
    const char* label;
    DWORD result, count;
    std::vector<HANDLE> expected;
  } cases[] = {
      {"three connections", 0, 3, Handles(3)},
      {"none active", 0, 0, {}},
      {"enumeration fails: nothing hung up", 603 /* ERROR_BUFFER_TOO_SMALL */, 3, {}},
      {"a count beyond the buffer is not followed", 0, 1000, Handles(kRasConnCount)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh FakeRas for each case, so hang-ups from an earlier case never add up.
    Ras = FakeRas{};
    Ras.result = c.result;
    Ras.count = c.count;
    HangUpConnectionsWith(&FakeEnum, &FakeHangUp);
    // The same in every case, the failing one included: the caller offers the same buffer size and
    // sets the first record's size field before it enumerates.
    EXPECT_EQ(Ras.sizeGiven, 105472u);
    EXPECT_EQ(Ras.firstRecordSize, 412u);
    EXPECT_EQ(Ras.hungUp, c.expected);
  }
}

TEST(HangUpConnections, RunsOnTheSystemWithoutDialUp) {
  HangUpConnections();  // rasapi32 present or not, no connection: nothing happens
  SUCCEED();
}

TEST(GetIdleSeconds, CountsFromTheLastInput) {
  POINT p{};
  GetCursorPos(&p);
  // Moves to x = 11 when the cursor is already at x = 10, so the move counts as new input and the
  // idle time starts again from 0.
  e2e::MouseMoveTo(p.x == 10 ? 11 : 10, 10);
  e2e::Settle(50);
  EXPECT_EQ(GetIdleSeconds(), 0);
  // Waits up to 4 seconds, polling every 100 ms, for the count to reach 2 without input; the later
  // move to (20, 20) must drop it back to 0.
  EXPECT_TRUE(e2e::WaitFor([] { return GetIdleSeconds() >= 2; }, 4000, 100));
  e2e::MouseMoveTo(20, 20);
  e2e::Settle(50);
  EXPECT_EQ(GetIdleSeconds(), 0);
}

namespace {
// Keeps the Run value as it was before the test.
class RunValueGuard {
 public:
  // Reads the value once, at construction; the destructor deletes it if it was empty, or else
  // writes back its trimmed text as REG_SZ.
  RunValueGuard() : before_(GetRegValue(kRunKey, kName)) {}
  ~RunValueGuard() {
    if (before_.IsEmpty()) {
      DeleteRegValue(kRunKey, kName);
    } else {
      SetRegValue(kRunKey, kName, before_.Trimmed(), REG_SZ);
    }
  }
  static constexpr const wchar_t* kName = L"Ovix PC Lock";

 private:
  RegValue before_;
};
}  // namespace

TEST(SetStartupLock, WritesReadsBackAndLeavesAForeignCommandLineAlone) {
  RunValueGuard guard;
  const std::wstring savedAppPath = Paths::AppPath;
  // A fixed program folder makes the expected command line known: the quoted program path followed
  // by /StartupLock.
  Paths::AppPath = L"C:\\Program Files\\Ovix PC Lock\\";
  const std::wstring command = L"\"C:\\Program Files\\Ovix PC Lock\\Padlume.exe\" /StartupLock";

  DeleteRegValue(kRunKey, RunValueGuard::kName);
  // Enabling twice still writes the same command and returns 1; disabling deletes the value and
  // returns 0.
  EXPECT_EQ(SetStartupLock(true), 1);
  EXPECT_EQ(GetRegValue(kRunKey, RunValueGuard::kName).Trimmed(), command);
  EXPECT_EQ(SetStartupLock(true), 1);
  EXPECT_EQ(SetStartupLock(false), 0);
  EXPECT_TRUE(GetRegValue(kRunKey, RunValueGuard::kName).IsEmpty());

  const std::wstring moved = L"D:\\Old\\Padlume.exe /StartupLock";
  SetRegValue(kRunKey, RunValueGuard::kName, moved, REG_SZ);
  // A command line pointing to another path is left alone by disabling, but enabling replaces it
  // with the program's own.
  EXPECT_EQ(SetStartupLock(false), 0);
  EXPECT_EQ(GetRegValue(kRunKey, RunValueGuard::kName).Trimmed(), moved);
  EXPECT_EQ(SetStartupLock(true), 1);
  EXPECT_EQ(GetRegValue(kRunKey, RunValueGuard::kName).Trimmed(), command);

  // The unquoted form an earlier version wrote is the program's own: removed, or quoted.
  const std::wstring unquoted = L"C:\\Program Files\\Ovix PC Lock\\Padlume.exe /StartupLock";
  SetRegValue(kRunKey, RunValueGuard::kName, unquoted, REG_SZ);
  EXPECT_EQ(SetStartupLock(false), 0);
  EXPECT_TRUE(GetRegValue(kRunKey, RunValueGuard::kName).IsEmpty());
  SetRegValue(kRunKey, RunValueGuard::kName, unquoted, REG_SZ);
  EXPECT_EQ(SetStartupLock(true), 1);
  EXPECT_EQ(GetRegValue(kRunKey, RunValueGuard::kName).Trimmed(), command);
  Paths::AppPath = savedAppPath;
}

TEST(CheckWindowsVersion, PassesOnTheNtPlatformSilently) {
  int shown = 0;
  // Counts any message box and answers IDOK, so that no dialog waits for a user; the earlier sink
  // is put back before the count is checked.
  MessageSink previous = SetMessageSink([&](HWND, const std::wstring&, const std::wstring&, UINT) {
    ++shown;
    return IDOK;
  });
  CheckWindowsVersion();  // would end this process on Windows 9x
  SetMessageSink(previous);
  EXPECT_EQ(shown, 0);
}

// The siren plays the program's own sound: nothing in the temporary folder
// (which another program could delete or replace, silencing the siren).
TEST(AlarmSound, PlaysFromTheProgramsResourceWithNoFileInTheTemporaryFolder) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  DeleteFileW((std::wstring(temp) + L"alarm.wav").c_str());
  EXPECT_TRUE(PlayAlarmSound());
  StopAlarmSound();
}
