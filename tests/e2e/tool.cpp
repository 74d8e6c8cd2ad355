// PadlumeTool.exe end to end: each switch, the window and its buttons, the
// messages the user reads and the registry values left behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "core/rules/TextRules.h"
#include "settings/Registry.h"
#include "tests/e2e/driver/Dialog.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/PadlumeApp.h"

namespace {

const std::wstring kDefaultUserinit = L"C:\\Windows\\system32\\userinit.exe,";
const std::wstring kEntry = L",C:\\Tools\\Padlume.exe /StartupLock";

const wchar_t* const kEnabledNow = L"Enable autolock at Windows startup in Safe Mode successfully";
const wchar_t* const kEnableFailed = L"Enable autolock at Windows startup in Safe Mode failed";
const wchar_t* const kAlreadyEnabled = L"Autolock at Windows startup in Safe Mode enabled";
const wchar_t* const kDisabledNow = L"Disable autolock at Windows startup in Safe Mode successfully";
const wchar_t* const kAlreadyDisabled = L"Autolock at Windows startup in Safe Mode disabled";
const wchar_t* const kFixed = L"Fix troubles of abnormal program termination successfully";

using namespace e2e;

// Userinit as a string, or nullopt when it is missing.
std::optional<std::wstring> Userinit() { return RegText(HKEY_LOCAL_MACHINE, kWinlogonSubKey, L"Userinit"); }

void SetUserinit(const std::optional<std::wstring>& text) {
  SetRegText(HKEY_LOCAL_MACHINE, kWinlogonSubKey, L"Userinit", text);
}

struct Outcome {
  std::wstring caption, text;
  bool windowShown = false;
  bool exited = false;
};

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRegValue(kAppRegistryKey, L"APP_PATH", L"C:\\Tools\\", kRegSz);
    SetUserinit(kDefaultUserinit);
  }
  void TearDown() override { KillAll(kToolExe); }

  // Runs the tool with a switch: reads its one message, answers it and waits for the end.
  static Outcome RunSwitch(const std::wstring& args) {
    Outcome out;
    Program tool = StartTool(args);
    EXPECT_TRUE(tool.Started());
    const MessageBoxInfo box = WaitMessageBox(tool.Pid(), 15000);
    EXPECT_TRUE(box) << "no message for " << ToAnsi(args);
    out.caption = box.caption;
    out.text = box.text;
    out.windowShown = FindTopWindow(tool.Pid(), nullptr, L"Ovix PC Lock Tools") != nullptr;
    if (box) EXPECT_TRUE(AnswerMessageBox(box, IDOK));
    out.exited = tool.WaitExit(10000);
    return out;
  }

  static void ExpectMessage(const Outcome& out, const wchar_t* text) {
    EXPECT_EQ(out.caption, L"Ovix PC Lock");
    EXPECT_EQ(out.text, text);
    EXPECT_FALSE(out.windowShown);
    EXPECT_TRUE(out.exited);
  }

  // The values the tests change, put back afterwards.
  SavedRegValue savedUserinit_{HKEY_LOCAL_MACHINE, kWinlogonSubKey, L"Userinit"};
  SavedRegValue savedAppPath_{HKEY_CURRENT_USER, kAppSubKey, L"APP_PATH"};
};

TEST_F(ToolTest, EnableAppendsTheEntryOnceAndDisableRestores) {
  ExpectMessage(RunSwitch(L"/Enable"), kEnabledNow);
  EXPECT_EQ(Userinit(), L"C:\\Windows\\system32\\userinit.exe,,C:\\Tools\\Padlume.exe /StartupLock");

  // Blanks around the switch are ignored; a second enable only reports.
  ExpectMessage(RunSwitch(L"   /Enable   "), kAlreadyEnabled);
  EXPECT_EQ(Userinit(), kDefaultUserinit + kEntry);

  ExpectMessage(RunSwitch(L"/Disable"), kDisabledNow);
  EXPECT_EQ(Userinit(), kDefaultUserinit);

  ExpectMessage(RunSwitch(L"/Disable"), kAlreadyDisabled);
  EXPECT_EQ(Userinit(), kDefaultUserinit);
}

TEST_F(ToolTest, EnableRefusesAUserinitItCannotRead) {
  const struct {
    const char* name;
    std::optional<std::wstring> userinit;
  } cases[] = {
      {"missing", std::nullopt},
      {"empty", L""},
      {"over 1024 bytes", std::wstring(1100, L'x') + L","},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUserinit(c.userinit);
    ExpectMessage(RunSwitch(L"/Enable"), kEnableFailed);
    EXPECT_EQ(Userinit(), c.userinit);  // nothing written
  }
}

TEST_F(ToolTest, EntryFollowsAppPath) {
  // Without APP_PATH the entry has no folder.
  SetAppValue(L"APP_PATH", std::nullopt);
  ExpectMessage(RunSwitch(L"/Enable"), kEnabledNow);
  EXPECT_EQ(Userinit(), kDefaultUserinit + L",Padlume.exe /StartupLock");
  ExpectMessage(RunSwitch(L"/Disable"), kDisabledNow);
  EXPECT_EQ(Userinit(), kDefaultUserinit);

  // After the program moved, the old entry is no longer recognised.
  SetRegValue(kAppRegistryKey, L"APP_PATH", L"C:\\Tools\\", kRegSz);
  ExpectMessage(RunSwitch(L"/Enable"), kEnabledNow);
  SetRegValue(kAppRegistryKey, L"APP_PATH", L"D:\\New\\", kRegSz);
  ExpectMessage(RunSwitch(L"/Disable"), kAlreadyDisabled);
  EXPECT_EQ(Userinit(), kDefaultUserinit + kEntry);
  ExpectMessage(RunSwitch(L"/Enable"), kEnabledNow);
  EXPECT_EQ(Userinit(), kDefaultUserinit + kEntry + L",D:\\New\\Padlume.exe /StartupLock");
}

TEST_F(ToolTest, FixClearsThePolicyValues) {
  for (const wchar_t* name : kPolicyNames) SetPolicyValue(name, 1);

  ExpectMessage(RunSwitch(L"/Fix"), kFixed);
  for (const wchar_t* name : kPolicyNames) {
    SCOPED_TRACE(ToAnsi(name));
    EXPECT_EQ(PolicyValue(name), 0);
  }
  EXPECT_EQ(Userinit(), kDefaultUserinit);  // untouched
}

// The window, found by its caption, and its button of the given caption.
HWND Button(HWND form, const wchar_t* caption) { return FindWindowExW(form, nullptr, L"Button", caption); }

TEST_F(ToolTest, AnythingElseOpensTheWindow) {
  for (const wchar_t* args : {L"/fix", L"/Fix now", L"", L"/ENABLE"}) {
    SCOPED_TRACE(ToAnsi(args));
    Program tool = StartTool(args);
    ASSERT_TRUE(tool.Started());
    HWND form = WaitTopWindow(tool.Pid(), nullptr, L"Ovix PC Lock Tools", 15000);
    ASSERT_NE(form, nullptr);
    EXPECT_NE(Button(form, L"修复故障"), nullptr);
    EXPECT_NE(Button(form, L"启用在安全模式下开机锁定"), nullptr);
    EXPECT_NE(Button(form, L"禁用在安全模式下开机锁定"), nullptr);
    EXPECT_FALSE(FindMessageBox(tool.Pid()));
    PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_TRUE(tool.WaitExit(10000));
  }
  EXPECT_EQ(Userinit(), kDefaultUserinit);
}

TEST_F(ToolTest, WindowButtonsRunTheirActions) {
  SetPolicyValue(L"DisableTaskmgr", 1);
  Program tool = StartTool();
  ASSERT_TRUE(tool.Started());
  HWND form = WaitTopWindow(tool.Pid(), nullptr, L"Ovix PC Lock Tools", 15000);
  ASSERT_NE(form, nullptr);
  Settle(300);
  EXPECT_TRUE(SaveScreenshot(L"tool_frmmain.png"));

  // Click a button with the mouse, read the message, answer it; the window stays.
  auto clickAndRead = [&](const wchar_t* caption) {
    HWND button = Button(form, caption);
    EXPECT_NE(button, nullptr);
    if (!button) return std::wstring();
    ClickWindow(button);
    const MessageBoxInfo box = WaitMessageBox(tool.Pid(), 10000);
    EXPECT_TRUE(box) << "no message after " << ToAnsi(caption);
    if (!box) return std::wstring();
    EXPECT_EQ(box.caption, L"Ovix PC Lock");
    const std::wstring text = box.text;
    if (text == kEnabledNow) {
      Settle(200);
      SaveScreenshot(L"tool_message.png");
    }
    EXPECT_TRUE(AnswerMessageBox(box, IDOK));
    EXPECT_TRUE(tool.Running());
    EXPECT_TRUE(IsWindowVisible(form));
    return text;
  };

  EXPECT_EQ(clickAndRead(L"启用在安全模式下开机锁定"), kEnabledNow);
  EXPECT_EQ(Userinit(), kDefaultUserinit + kEntry);
  EXPECT_EQ(clickAndRead(L"启用在安全模式下开机锁定"), kAlreadyEnabled);
  EXPECT_EQ(clickAndRead(L"禁用在安全模式下开机锁定"), kDisabledNow);
  EXPECT_EQ(Userinit(), kDefaultUserinit);
  EXPECT_EQ(clickAndRead(L"修复故障"), kFixed);
  EXPECT_EQ(PolicyValue(L"DisableTaskmgr"), 0);

  PostMessageW(form, WM_CLOSE, 0, 0);
  EXPECT_TRUE(tool.WaitExit(10000));
}

}  // namespace
