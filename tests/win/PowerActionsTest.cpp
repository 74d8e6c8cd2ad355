/*
 * Runs the power actions against a recording fake that is installed as the PowerSystem, and
 * captures message boxes through a message sink. The tests can then compare the exact sequence of
 * system calls and user messages without touching the machine. The fixture swaps both hooks in
 * before each test and restores them afterwards; it also resets the global LockState. The last
 * test uses no fixture and so calls whatever PowerSystem is current.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "session/ModAdjustPrivilege.h"
#include "core/rules/LockState.h"

namespace {

// Records the system calls; nothing reaches the machine.
class FakePowerSystem : public PowerSystem {
 public:
  std::vector<std::string> calls;
  std::vector<LONG> adjustResults;  // consumed in order; 0 when exhausted
  LONG shutdownResult = 0;
  // One entry per AdjustPrivilege call: true when that attempt targeted the current thread's
  // token, false for the process token.
  std::vector<bool> adjustCurrentThread;
  DWORD slept = 0;
  UINT sentMsg = 0;
  WPARAM sentW = 0;
  LPARAM sentL = 0;

  LONG AdjustPrivilege(ULONG privilege, bool enable, bool currentThread) override {
    calls.push_back("Adjust(" + std::to_string(privilege) + "," + (enable ? "on" : "off") + ")");
    adjustCurrentThread.push_back(currentThread);
    // Results are taken front-first, so a case lists the first attempt's status and then the
    // retry's.
    if (adjustResults.empty()) return 0;
    const LONG r = adjustResults.front();
    adjustResults.erase(adjustResults.begin());
    return r;
  }
  LONG ShutdownSystem(int action) override {
    calls.push_back("Shutdown(" + std::to_string(action) + ")");
    return shutdownResult;
  }
  bool LockWorkStation() override {
    calls.push_back("LockWorkStation");
    // Always reports failure, so LockComputerIgnoresFailure shows that a failed lock still raises
    // no message.
    return false;
  }
  void Sleep(DWORD ms) override {
    calls.push_back("Sleep");
    // Accumulates, so several waits would show up as their total.
    slept += ms;
  }
  LRESULT SendMessage(HWND, UINT msg, WPARAM w, LPARAM l) override {
    calls.push_back("SendMessage");
    sentMsg = msg;
    sentW = w;
    sentL = l;
    return 0;
  }
};

struct Message {
  std::wstring text, caption;
  UINT flags;
};

class PowerActions : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetPowerSystem(&fake);
    // Stands in for real message boxes: each one is recorded and answered IDOK, so nothing waits
    // for a user.
    previousSink_ = SetMessageSink([this](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
      messages.push_back({text, caption, flags});
      return IDOK;
    });
  }
  void TearDown() override {
    // When the hook found at SetUp was the default object, nullptr is passed back instead of its
    // address.
    SetPowerSystem(previous_ == &DefaultPowerSystem() ? nullptr : previous_);
    SetMessageSink(previousSink_);
    // Clears flags such as MonitorIsOff that a test sets, so they cannot leak into the next test.
    LockState = LockStateFlags{};
  }
  FakePowerSystem fake;
  std::vector<Message> messages;

 private:
  PowerSystem* previous_ = nullptr;
  MessageSink previousSink_;
};

}  // namespace

TEST_F(PowerActions, EnablePrivilegeFallsBackToTheProcessTokenOnlyWithoutAThreadToken) {
  const LONG kDenied = static_cast<LONG>(0xC0000061);  // STATUS_PRIVILEGE_NOT_HELD
  const struct {
    const char* label;
    std::vector<LONG> results;
    bool enabled;
    std::vector<bool> currentThread;
  } cases[] = {
      {"thread token", {0}, true, {true}},
      {"no thread token: process token", {kStatusNoToken, 0}, true, {true, false}},
      {"no thread token, process refuses", {kStatusNoToken, kDenied}, false, {true, false}},
      {"refused outright: no second try", {kDenied}, false, {true}},
  };
  // Every case shares one fixture, so adjustResults is replaced and adjustCurrentThread cleared so
  // that only this case's calls are compared. With {kStatusNoToken, kDenied}, for example, a
  // thread attempt is followed by a process attempt that fails, and the result is false. A bare
  // kDenied stops after the thread attempt.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fake.adjustResults = c.results;
    fake.adjustCurrentThread.clear();
    EXPECT_EQ(EnablePrivilege(kSeShutdownPrivilege, true), c.enabled);
    EXPECT_EQ(fake.adjustCurrentThread, c.currentThread);
  }
}

TEST_F(PowerActions, QuickShutdownShutsDownAtOnceWhenThePrivilegeIsEnabled) {
  QuickShutdown();
  // With adjustResults empty, every adjustment returns 0, so the shutdown follows at once.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"Adjust(19,on)", "Shutdown(0)"}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(PowerActions, QuickShutdownWithoutThePrivilegeTellsTheUserAndStaysOn) {
  // Only the privilege step fails, so the shutdown must not be attempted.
  fake.adjustResults = {static_cast<LONG>(0xC0000061)};
  QuickShutdown();
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"Adjust(19,on)"}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, L"Quick shutdown PC error");
  EXPECT_EQ(messages[0].caption, L"Ovix Desktop");
  EXPECT_EQ(messages[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
}

TEST_F(PowerActions, QuickShutdownRefusedBySystemIsReportedToo) {
  // The privilege step succeeds by default; the failing status from ShutdownSystem alone must
  // produce the same message.
  fake.shutdownResult = static_cast<LONG>(0xC0000022);  // STATUS_ACCESS_DENIED
  QuickShutdown();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, L"Quick shutdown PC error");
}

TEST_F(PowerActions, LockComputerIgnoresFailure) {
  LockComputer();
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"LockWorkStation"}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(PowerActions, TurnMonitorOffWaitsThenAsksForPowerOffAndSetsTheFlag) {
  LockState.MonitorIsOff = false;
  TurnMonitorOff(nullptr);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"Sleep", "SendMessage"}));
  EXPECT_EQ(fake.slept, 1000u);
  EXPECT_EQ(fake.sentMsg, static_cast<UINT>(WM_SYSCOMMAND));
  EXPECT_EQ(fake.sentW, static_cast<WPARAM>(SC_MONITORPOWER));
  // 2 is the power-off request of SC_MONITORPOWER, sent only after the one-second wait.
  EXPECT_EQ(fake.sentL, 2);
  EXPECT_TRUE(LockState.MonitorIsOff);
}

TEST(PowerActionsOnTheSystem, ShutdownPrivilegeCanBeEnabled) {
  // Enabling a privilege the account holds changes nothing visible.
  EXPECT_TRUE(EnablePrivilege(kSeShutdownPrivilege, true));
}
