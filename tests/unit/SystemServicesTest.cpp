#include "session/rules/SystemServices.h"

#include <gtest/gtest.h>

#include <optional>

#include "session/rules/KeyboardLock.h"

TEST(IdleSecondsFromTicks, RoundsHalvesToEvenAndSurvivesTheTickWrap) {
  const struct {
    uint32_t now, last;
    int32_t seconds;
  } cases[] = {
      {1500, 0, 2},  {2500, 0, 2},          {3500, 0, 4},  {1499, 0, 1}, {0, 0, 0}, {10000, 9600, 0},
      {10000, 9400, 1},
      {400, 0xFFFFFC18u, 1},      // 1000 ms before the counter wrapped, 400 after: 1.4 s
      {0x000005DCu, 0xFFFFFFFFu, 2},  // 1501 ms across the wrap
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.now << " - " << c.last);
    EXPECT_EQ(IdleSecondsFromTicks(c.now, c.last), c.seconds);
  }
}

namespace {
class FakeRunValue : public RunValueStore {
 public:
  std::optional<std::wstring> value;
  int writes = 0, deletes = 0;
  bool writable = true;
  std::wstring Read() override { return value.value_or(L""); }
  void Write(const std::wstring& command) override {
    ++writes;
    if (writable) value = command;
  }
  void Delete() override {
    ++deletes;
    if (writable) value.reset();
  }
};
}  // namespace

TEST(ApplyStartupLock, WritesOnlyWhatChangesAndReportsTheValueReadBack) {
  const std::wstring cmd = StartupLockCommand(L"C:\\Program Files (x86)\\Padlume\\", L"Padlume");
  EXPECT_EQ(cmd, L"\"C:\\Program Files (x86)\\Padlume\\Padlume.exe\" /StartupLock");
  // The form an earlier version wrote: Windows would first try "C:\Program.exe".
  const std::wstring unquoted = L"C:\\Program Files (x86)\\Padlume\\Padlume.exe /StartupLock";
  EXPECT_EQ(UnquotedStartupLockCommand(cmd), unquoted);
  const std::wstring moved = L"\"D:\\Old\\Padlume.exe\" /StartupLock";
  const std::wstring movedUnquoted = L"D:\\Old\\Padlume.exe /StartupLock";
  const struct {
    const char* label;
    std::optional<std::wstring> before;
    bool enable;
    bool writable;
    int32_t result;
    std::optional<std::wstring> after;
    int writes, deletes;
  } cases[] = {
      {"enable, missing", std::nullopt, true, true, 1, cmd, 1, 0},
      {"enable, already there: nothing written", cmd, true, true, 1, cmd, 0, 0},
      {"enable over the unquoted form: quoted", unquoted, true, true, 1, cmd, 1, 0},
      {"enable over a moved program's command", moved, true, true, 1, cmd, 1, 0},
      {"disable, present", cmd, false, true, 0, std::nullopt, 0, 1},
      {"disable, the unquoted form", unquoted, false, true, 0, std::nullopt, 0, 1},
      {"disable, missing: nothing written", std::nullopt, false, true, 0, std::nullopt, 0, 0},
      {"disable leaves another command line in place", moved, false, true, 0, moved, 0, 0},
      {"disable leaves another unquoted one in place", movedUnquoted, false, true, 0, movedUnquoted, 0, 0},
      {"enable, write refused", std::nullopt, true, false, 0, std::nullopt, 1, 0},
      {"disable, delete refused", cmd, false, false, 1, cmd, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeRunValue store;
    store.value = c.before;
    store.writable = c.writable;
    EXPECT_EQ(ApplyStartupLock(c.enable, cmd, store), c.result);
    EXPECT_EQ(store.value, c.after);
    EXPECT_EQ(store.writes, c.writes);
    EXPECT_EQ(store.deletes, c.deletes);
  }
}

TEST(UnquotedStartupLockCommand, OnlyALeadingQuotedPathLosesItsQuotes) {
  const struct {
    std::wstring command, unquoted;
  } cases[] = {
      {L"\"C:\\A B\\P.exe\" /StartupLock", L"C:\\A B\\P.exe /StartupLock"},
      {L"C:\\P.exe /StartupLock", L"C:\\P.exe /StartupLock"},
      {L"\"C:\\no closing quote", L"\"C:\\no closing quote"},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(UnquotedStartupLockCommand(c.command), c.unquoted);
}

TEST(Windows9xName, NamesBySystemMinorVersion) {
  EXPECT_EQ(Windows9xName(10, std::wstring(L" A \0junk", 8), 2222), L"Microsoft Windows 98 A (Build 2222)");
  EXPECT_EQ(Windows9xName(0, L"", 950), L"Microsoft Windows 95  (Build 950)");
  EXPECT_EQ(Windows9xName(90, L"", 3000), L"Microsoft Windows Mellinnium  (Build 3000)");
  EXPECT_EQ(Windows9xName(5, L"", 1), L" (Build 1)");
}

TEST(JudgeKeyEvent, SwallowsEveryKeyButEscAndAnyKeyWakesTheMonitor) {
  const uint32_t kDown = 0x100, kUp = 0x101, kSysDown = 0x104, kSysUp = 0x105;
  const struct {
    int nCode;
    uint32_t message, vk;
    bool swallow, clear;
  } cases[] = {
      {0, kDown, 'A', true, true},        {0, kUp, 'A', true, true},
      {0, kSysDown, 0x12, true, true},    {0, kSysUp, 0x09, true, true},  // Alt, Tab
      {0, kDown, 0x5B, true, true},       {0, kDown, 0x5D, true, true},   // Win, Menu key
      {0, kDown, 27, false, true},        {0, kSysDown, 27, false, true}, // Esc, also with Alt
      {0, kDown, 0, true, false},         // no key code: blocked, monitor state kept
      {-1, kDown, 'A', false, false},     // negative code: straight on
      {3, kDown, 'A', false, false},      // not HC_ACTION
      {0, 0x102, 'A', false, false},      // WM_CHAR is not a key event of this hook
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nCode << " " << c.message << " " << c.vk);
    const KeyEventVerdict v = JudgeKeyEvent(c.nCode, c.message, c.vk);
    EXPECT_EQ(v.Swallow, c.swallow);
    EXPECT_EQ(v.ClearMonitorOff, c.clear);
  }
}
