#include "session/rules/SystemServices.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "session/rules/KeyboardLock.h"

TEST(IdleSecondsFromTicks, RoundsHalvesToEvenAndSurvivesTheTickWrap) {
  const struct {
    uint32_t now, last;
    int32_t seconds;
  } cases[] = {
      {1500, 0, 2},
      {2500, 0, 2},
      {3500, 0, 4},
      {1499, 0, 1},
      {0, 0, 0},
      {10000, 9600, 0},
      {10000, 9400, 1},
      {400, 0xFFFFFC18u, 1},          // 1000 ms before the counter wrapped, 400 after: 1.4 s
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

namespace {

constexpr uint32_t kDown = 0x100, kUp = 0x101, kSysDown = 0x104, kSysUp = 0x105;
constexpr uint32_t kTab = 0x09, kShift = 0x10, kCtrl = 0x11, kAlt = 0x12, kEsc = 0x1B, kLWin = 0x5B, kRWin = 0x5C,
                   kApps = 0x5D, kLCtrl = 0xA2, kLAlt = 0xA4, kF4 = 0x73;

struct KeyStep {
  uint32_t message, vk;
};
// Runs a sequence of events through a fresh rule; the verdict on each.
std::vector<bool> Swallowed(bool lockAll, const std::vector<KeyStep>& steps, std::vector<uint32_t> held = {}) {
  KeyboardLockRule rule(lockAll, held);
  std::vector<bool> out;
  for (const KeyStep& k : steps) out.push_back(rule.Judge(0, k.message, k.vk).Swallow);
  return out;
}
using B = std::vector<bool>;

}  // namespace

TEST(KeyboardLockRule, SingleEventsWithTheKeyboardOptionAndCodesThatPass) {
  const struct {
    int nCode;
    uint32_t message, vk;
    bool swallow, clear;
  } cases[] = {
      {0, kDown, 'A', true, true},     {0, kUp, 'A', true, true},
      {0, kSysDown, kAlt, true, true}, {0, kSysUp, kTab, true, true},
      {0, kDown, kLWin, true, true},   {0, kDown, kApps, true, true},
      {0, kDown, kEsc, false, true},   {0, kUp, kEsc, false, true},
      {0, kDown, 0, true, false},      // no key code: blocked, monitor state kept
      {-1, kDown, 'A', false, false},  // negative code: straight on
      {3, kDown, 'A', false, false},   // not HC_ACTION
      {0, 0x102, 'A', false, false},   // WM_CHAR is not a key event of this hook
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nCode << " " << c.message << " " << c.vk);
    KeyboardLockRule rule(true, {});
    const KeyEventVerdict v = rule.Judge(c.nCode, c.message, c.vk);
    EXPECT_EQ(v.Swallow, c.swallow);
    EXPECT_EQ(v.ClearMonitorOff, c.clear);
  }
}

// The shell's shortcuts are swallowed whatever the keyboard option; with the
// option every key but a plain Esc goes too, without it ordinary keys pass.
TEST(KeyboardLockRule, ShellShortcutsAreSwallowedWithAndWithoutTheKeyboardOption) {
  const struct {
    const char* label;
    std::vector<KeyStep> steps;
    B withoutOption, withOption;
  } cases[] = {
      {"a letter", {{kDown, 'A'}, {kUp, 'A'}}, B{false, false}, B{true, true}},
      {"Esc", {{kDown, kEsc}, {kUp, kEsc}}, B{false, false}, B{false, false}},
      {"Shift+Esc",
       {{kDown, kShift}, {kDown, kEsc}, {kUp, kEsc}, {kUp, kShift}},
       B{false, false, false, false},
       B{true, false, false, true}},
      {"Win alone", {{kDown, kLWin}, {kUp, kLWin}}, B{true, true}, B{true, true}},
      {"right Win", {{kDown, kRWin}, {kUp, kRWin}}, B{true, true}, B{true, true}},
      {"Win+R",
       {{kDown, kLWin}, {kDown, 'R'}, {kUp, 'R'}, {kUp, kLWin}},
       B{true, true, true, true},
       B{true, true, true, true}},
      {"Win+Tab",
       {{kDown, kLWin}, {kDown, kTab}, {kUp, kTab}, {kUp, kLWin}},
       B{true, true, true, true},
       B{true, true, true, true}},
      {"Win+Esc",
       {{kDown, kLWin}, {kDown, kEsc}, {kUp, kEsc}, {kUp, kLWin}},
       B{true, true, true, true},
       B{true, true, true, true}},
      {"Menu key", {{kDown, kApps}, {kUp, kApps}}, B{true, true}, B{true, true}},
      {"Alt+Tab",
       {{kSysDown, kAlt}, {kSysDown, kTab}, {kSysUp, kTab}, {kUp, kAlt}},
       B{false, true, true, false},
       B{true, true, true, true}},
      {"left Alt+Tab (the code the hook sees on Windows)",
       {{kSysDown, kLAlt}, {kSysDown, kTab}},
       B{false, true},
       B{true, true}},
      {"Alt+Esc",
       {{kSysDown, kAlt}, {kSysDown, kEsc}, {kSysUp, kEsc}, {kUp, kAlt}},
       B{false, true, true, false},
       B{true, true, true, true}},
      {"Ctrl+Esc",
       {{kDown, kCtrl}, {kDown, kEsc}, {kUp, kEsc}, {kUp, kCtrl}},
       B{false, true, true, false},
       B{true, true, true, true}},
      {"left Ctrl+Shift+Esc",
       {{kDown, kLCtrl}, {kDown, kShift}, {kDown, kEsc}},
       B{false, false, true},
       B{true, true, true}},
      {"Alt+F4 reaches the pattern window, which refuses it",
       {{kSysDown, kAlt}, {kSysDown, kF4}},
       B{false, false},
       B{true, true}},
      {"after Alt is released, Tab is an ordinary key again",
       {{kSysDown, kAlt}, {kUp, kAlt}, {kDown, kTab}},
       B{false, false, false},
       B{true, true, true}},
      {"after Win is released, a letter is an ordinary key again",
       {{kDown, kLWin}, {kUp, kLWin}, {kDown, 'R'}},
       B{true, true, false},
       B{true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Swallowed(false, c.steps), c.withoutOption);
    EXPECT_EQ(Swallowed(true, c.steps), c.withOption);
  }
}

// The keys that start a program (their WM_APPCOMMAND makes the shell open a
// browser, the mail program or the media player behind the lock) are
// swallowed whatever the keyboard option; the volume and media keys and the
// sleep key are not shell shortcuts and pass without it.
TEST(KeyboardLockRule, LaunchKeysAreSwallowedAndVolumeAndMediaKeysPassWithoutTheKeyboardOption) {
  const struct {
    const char* label;
    uint32_t vk;
    bool swallowedWithoutOption;
  } cases[] = {
      {"VK_BROWSER_BACK", 0xA6, true},
      {"VK_BROWSER_FORWARD", 0xA7, true},
      {"VK_BROWSER_REFRESH", 0xA8, true},
      {"VK_BROWSER_STOP", 0xA9, true},
      {"VK_BROWSER_SEARCH", 0xAA, true},
      {"VK_BROWSER_FAVORITES", 0xAB, true},
      {"VK_BROWSER_HOME", 0xAC, true},
      {"VK_LAUNCH_MAIL", 0xB4, true},
      {"VK_LAUNCH_MEDIA_SELECT", 0xB5, true},
      {"VK_LAUNCH_APP1", 0xB6, true},
      {"VK_LAUNCH_APP2", 0xB7, true},
      {"VK_VOLUME_MUTE", 0xAD, false},
      {"VK_VOLUME_DOWN", 0xAE, false},
      {"VK_VOLUME_UP", 0xAF, false},
      {"VK_MEDIA_NEXT_TRACK", 0xB0, false},
      {"VK_MEDIA_PREV_TRACK", 0xB1, false},
      {"VK_MEDIA_STOP", 0xB2, false},
      {"VK_MEDIA_PLAY_PAUSE", 0xB3, false},
      {"VK_SLEEP", 0x5F, false},
      {"VK_RMENU (next below the launch keys)", 0xA5, false},
      {"VK_OEM_1 (next above them)", 0xBA, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const bool s = c.swallowedWithoutOption;
    EXPECT_EQ(Swallowed(false, {{kDown, c.vk}, {kUp, c.vk}}), (B{s, s}));
    EXPECT_EQ(Swallowed(true, {{kDown, c.vk}, {kUp, c.vk}}), (B{true, true}));
  }
}

// Win+A locks: Win and A are still down when the hook goes in. Their
// releases must reach the system, or Windows keeps them pressed after the
// unlock (the next "a" is Win+A). A key pressed again while locked is judged
// as any other.
TEST(KeyboardLockRule, ReleasesOfKeysHeldWhenTheHookWentInPass) {
  for (bool lockAll : {false, true}) {
    SCOPED_TRACE(lockAll ? "keyboard option on" : "keyboard option off");
    EXPECT_EQ(Swallowed(lockAll, {{kUp, 'A'}, {kUp, kLWin}}, {kLWin, 'A'}), (B{false, false}));
    // Win still held: D pressed now is Win+D; the held Win's release passes once.
    EXPECT_EQ(Swallowed(lockAll, {{kDown, 'D'}, {kUp, 'D'}, {kUp, kLWin}, {kDown, kLWin}, {kUp, kLWin}}, {kLWin}),
              (B{true, true, false, true, true}));
    // Auto-repeat of the held key is swallowed like any press of it; its release still passes.
    EXPECT_EQ(Swallowed(lockAll, {{kDown, kLWin}, {kDown, kLWin}, {kUp, kLWin}}, {kLWin}), (B{true, true, false}));
  }
  // A key that was not held: its release is judged as usual.
  EXPECT_EQ(Swallowed(true, {{kUp, 'B'}}, {'A'}), (B{true}));
}

// With the keyboard option and a pattern window to receive them, the keys of
// the pattern are handed to that window and swallowed for every other; a
// held key's repeats are marked; shell shortcuts stay swallowed and are not
// handed over; without the option, or without a receiver, nothing is handed.
TEST(KeyboardLockRule, PatternKeysAreHandedToThePatternWindowWithTheKeyboardOption) {
  constexpr uint32_t kSpace = 0x20, kBack = 0x08, kEnter = 0x0D, kLeft = 0x25, kNumpad7 = 0x67;
  struct Verdict {
    bool swallow, handOver, repeat;
    bool operator==(const Verdict& o) const {
      return swallow == o.swallow && handOver == o.handOver && repeat == o.repeat;
    }
  };
  const auto judge = [](bool lockAll, bool handOver, const std::vector<KeyStep>& steps) {
    KeyboardLockRule rule(lockAll, {}, handOver);
    std::vector<Verdict> out;
    for (const KeyStep& k : steps) {
      const KeyEventVerdict v = rule.Judge(0, k.message, k.vk);
      out.push_back({v.Swallow, v.HandOver, v.Repeat});
    }
    return out;
  };
  using V = std::vector<Verdict>;
  const Verdict handed{true, true, false}, repeated{true, true, true}, swallowed{true, false, false},
      passed{false, false, false};
  const struct {
    const char* label;
    bool lockAll, handOver;
    std::vector<KeyStep> steps;
    V verdicts;
  } cases[] = {
      {"each pattern key down is handed over, up is swallowed",
       true,
       true,
       {{kDown, kLeft}, {kUp, kLeft}, {kDown, kSpace}, {kUp, kSpace}, {kDown, '5'}, {kDown, kNumpad7}, {kDown, kBack},
        {kDown, kEnter}},
       V{handed, swallowed, handed, swallowed, handed, handed, handed, handed}},
      {"Esc goes to the pattern window only", true, true, {{kDown, kEsc}, {kUp, kEsc}}, V{handed, swallowed}},
      {"a held key repeats", true, true, {{kDown, kSpace}, {kDown, kSpace}, {kDown, kSpace}, {kUp, kSpace}, {kDown, kSpace}},
       V{handed, repeated, repeated, swallowed, handed}},
      {"other keys are swallowed only", true, true, {{kDown, 'A'}, {kDown, '0'}, {kDown, kTab}}, V{swallowed, swallowed, swallowed}},
      {"with Alt a pattern key is a system key: swallowed only",
       true,
       true,
       {{kSysDown, kAlt}, {kSysDown, '5'}, {kSysUp, '5'}, {kUp, kAlt}},
       V{swallowed, swallowed, swallowed, swallowed}},
      {"shell shortcuts are not handed over",
       true,
       true,
       {{kDown, kLWin}, {kDown, kLeft}, {kUp, kLeft}, {kUp, kLWin}, {kDown, kCtrl}, {kDown, kEsc}, {kUp, kEsc}, {kUp, kCtrl}},
       V{swallowed, swallowed, swallowed, swallowed, swallowed, swallowed, swallowed, swallowed}},
      {"without a receiver: Esc passes, the others are swallowed",
       true,
       false,
       {{kDown, kEsc}, {kDown, kSpace}},
       V{passed, swallowed}},
      {"without the keyboard option the keys pass to the focused window",
       false,
       true,
       {{kDown, kSpace}, {kDown, kEsc}, {kDown, '5'}, {kDown, kLWin}, {kDown, kLeft}},
       V{passed, passed, passed, swallowed, swallowed}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_TRUE(judge(c.lockAll, c.handOver, c.steps) == c.verdicts);
  }
}
