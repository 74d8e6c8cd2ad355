// PadlumeTool.exe end to end: each switch, the window and its buttons, the
// messages the user reads and the registry values left behind.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "core/rules/TextRules.h"
#include "core/Registry.h"
#include "session/ShellControl.h"
#include "tests/e2e/driver/Driver.h"

namespace {

const wchar_t* const kTool = L"PadlumeTool.exe";
const wchar_t* const kWinlogonSubKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
const wchar_t* const kAppSubKey = L"SOFTWARE\\Ovix PC Lock\\System";
const std::wstring kDefaultUserinit = L"C:\\Windows\\system32\\userinit.exe,";
// The entry names the Padlume.exe beside the tool, quoted.
std::wstring Entry() { return L",\"" + e2e::BinDir() + L"Padlume.exe\" /StartupLock"; }
// The form an earlier version wrote.
std::wstring LegacyEntry() { return L"," + e2e::BinDir() + L"Padlume.exe /StartupLock"; }

const wchar_t* const kEnabledNow = L"Enable autolock at Windows startup in Safe Mode successfully";
const wchar_t* const kEnableFailed = L"Enable autolock at Windows startup in Safe Mode failed";
const wchar_t* const kAlreadyEnabled = L"Autolock at Windows startup in Safe Mode enabled";
const wchar_t* const kDisabledNow = L"Disable autolock at Windows startup in Safe Mode successfully";
const wchar_t* const kAlreadyDisabled = L"Autolock at Windows startup in Safe Mode disabled";
const wchar_t* const kFixed = L"Fix troubles of abnormal program termination successfully";

// The machine keys are read and written in the native (64-bit) view, the
// one Windows itself reads and the tool writes.
REGSAM ViewOf(HKEY root) { return root == HKEY_LOCAL_MACHINE ? KEY_WOW64_64KEY : 0; }

// A registry value as raw bytes, to put it back exactly as it was.
struct RawValue {
  DWORD type = 0;
  std::vector<BYTE> data;
};

std::optional<RawValue> ReadRaw(HKEY root, const wchar_t* subKey, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_READ | ViewOf(root), &key) != ERROR_SUCCESS) return std::nullopt;
  RawValue v;
  DWORD size = 0;
  LONG status = RegQueryValueExW(key, name, nullptr, &v.type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    v.data.resize(size);
    status = RegQueryValueExW(key, name, nullptr, &v.type, v.data.data(), &size);
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return v;
}

void WriteRaw(HKEY root, const wchar_t* subKey, const wchar_t* name, const std::optional<RawValue>& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS | ViewOf(root), nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  if (value) {
    RegSetValueExW(key, name, 0, value->type, value->data.data(), static_cast<DWORD>(value->data.size()));
  } else {
    RegDeleteValueW(key, name);
  }
  RegCloseKey(key);
}

// Userinit as a string, or nullopt when it is missing.
std::optional<std::wstring> Userinit() {
  const auto raw = ReadRaw(HKEY_LOCAL_MACHINE, kWinlogonSubKey, L"Userinit");
  if (!raw) return std::nullopt;
  std::wstring text(reinterpret_cast<const wchar_t*>(raw->data.data()), raw->data.size() / sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));  // as stored: cut at the terminator, not trimmed
}

void SetUserinit(const std::wstring& text) {
  WriteRaw(HKEY_LOCAL_MACHINE, kWinlogonSubKey, L"Userinit",
           RawValue{REG_SZ, std::vector<BYTE>(reinterpret_cast<const BYTE*>(text.c_str()),
                                              reinterpret_cast<const BYTE*>(text.c_str() + text.size() + 1))});
}

// The values /Fix puts back, and the record it reads them from: kept by each test.
const struct {
  HKEY root;
  const wchar_t* subKey;
  const wchar_t* name;
} kKeptValues[] = {
    {HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", L"DisableTaskmgr"},
    {HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", L"HideFastUserSwitching"},
    {HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", L"NoClose"},
    {HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", L"NoLogoff"},
    {HKEY_CURRENT_USER, kAppSubKey, L"LockPolicies"},
};

struct Outcome {
  std::wstring caption, text;
  bool windowShown = false;
  bool exited = false;
  std::optional<DWORD> exitCode;
};

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedUserinit_ = ReadRaw(HKEY_LOCAL_MACHINE, kWinlogonSubKey, L"Userinit");
    savedAppPath_ = ReadRaw(HKEY_CURRENT_USER, kAppSubKey, L"APP_PATH");
    for (const auto& v : kKeptValues) savedValues_.push_back(ReadRaw(v.root, v.subKey, v.name));
    // Another program of the user may set APP_PATH: the tool never reads it.
    SetRegValue(kAppRegistryKey, L"APP_PATH", L"C:\\Tools\\", kRegSz);
    SetUserinit(kDefaultUserinit);
  }
  void TearDown() override {
    e2e::KillAll(kTool);
    for (const std::wstring& file : copies_) DeleteFileW(file.c_str());
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) RemoveDirectoryW(folder->c_str());
    WriteRaw(HKEY_LOCAL_MACHINE, kWinlogonSubKey, L"Userinit", savedUserinit_);
    WriteRaw(HKEY_CURRENT_USER, kAppSubKey, L"APP_PATH", savedAppPath_);
    for (std::size_t i = 0; i < savedValues_.size(); ++i) {
      WriteRaw(kKeptValues[i].root, kKeptValues[i].subKey, kKeptValues[i].name, savedValues_[i]);
    }
  }

  // A copy of the tool (and, when asked, of Padlume.exe) in a new folder
  // under the temporary folder; removed again at the end. Returns the tool's path.
  std::wstring CopyToolTo(const std::wstring& name, bool withProgram) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + name + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    folders_.push_back(folder);
    std::vector<std::wstring> names{kTool};
    if (withProgram) names.push_back(L"Padlume.exe");
    for (const std::wstring& file : names) {
      EXPECT_TRUE(CopyFileW(e2e::ProgramFolderFile(file).c_str(), (folder + file).c_str(), FALSE))
          << ToAnsi(folder + file);
      copies_.push_back(folder + file);
    }
    return folder + kTool;
  }

  // Runs the tool with a switch: reads its one message, answers it and waits for the end.
  static Outcome RunSwitch(const std::wstring& args, const std::wstring& toolPath = std::wstring()) {
    Outcome out;
    e2e::Program tool = toolPath.empty() ? e2e::Program::Start(kTool, args)
                                         : e2e::Program::StartCommandLine(L"\"" + toolPath + L"\" " + args);
    EXPECT_TRUE(tool.Started());
    const e2e::MessageBoxInfo box = e2e::WaitMessageBox(tool.Pid(), 15000);
    EXPECT_TRUE(box) << "no message for " << ToAnsi(args);
    out.caption = box.caption;
    out.text = box.text;
    out.windowShown = e2e::FindTopWindow(tool.Pid(), nullptr, L"Ovix PC Lock Tools") != nullptr;
    if (box) {
      EXPECT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    }
    out.exited = tool.WaitExit(10000);
    out.exitCode = tool.ExitCode();
    return out;
  }

  static void ExpectMessage(const Outcome& out, const wchar_t* text) {
    EXPECT_EQ(out.caption, L"Ovix PC Lock");
    EXPECT_EQ(out.text, text);
    EXPECT_FALSE(out.windowShown);
    EXPECT_TRUE(out.exited);
    // Done as asked, or not.
    const bool failed = std::wstring(text).find(L"failed") != std::wstring::npos;
    EXPECT_EQ(out.exitCode, std::optional<DWORD>(failed ? 1u : 0u));
  }

  // Gives the path the DACL in SDDL, not inherited, as an installer or a user would.
  static void SetDacl(const std::wstring& path, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr));
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted);
    EXPECT_EQ(SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    dacl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS))
        << ToAnsi(path);
    LocalFree(sd);
  }

  std::optional<RawValue> savedUserinit_, savedAppPath_;
  std::vector<std::optional<RawValue>> savedValues_;
  std::vector<std::wstring> copies_, folders_;
};

TEST_F(ToolTest, EnableAppendsTheEntryOnceAndDisableRestores) {
  ExpectMessage(RunSwitch(L"/Enable"), kEnabledNow);
  EXPECT_EQ(Userinit(), L"C:\\Windows\\system32\\userinit.exe,,\"" + e2e::BinDir() + L"Padlume.exe\" /StartupLock");

  // Blanks around the switch are ignored; a second enable only reports.
  ExpectMessage(RunSwitch(L"   /Enable   "), kAlreadyEnabled);
  EXPECT_EQ(Userinit(), kDefaultUserinit + Entry());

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
      {"too long for the uninstaller to read back", std::wstring(1000, L'x') + L","},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.userinit) {
      SetUserinit(*c.userinit);
    } else {
      WriteRaw(HKEY_LOCAL_MACHINE, kWinlogonSubKey, L"Userinit", std::nullopt);
    }
    ExpectMessage(RunSwitch(L"/Enable"), kEnableFailed);
    EXPECT_EQ(Userinit(), c.userinit);  // nothing written
  }
}

TEST_F(ToolTest, EntryNamesTheProgramBesideTheToolNeverAppPath) {
  // APP_PATH points elsewhere (set up): the entry still names the tool's own folder.
  SetRegValue(kAppRegistryKey, L"APP_PATH", L"C:\\Users\\Public\\Evil\\", kRegSz);
  ExpectMessage(RunSwitch(L"/Enable"), kEnabledNow);
  EXPECT_EQ(Userinit(), kDefaultUserinit + Entry());
  ExpectMessage(RunSwitch(L"/Disable"), kDisabledNow);
  EXPECT_EQ(Userinit(), kDefaultUserinit);

  // A tool without Padlume.exe beside it refuses.
  const std::wstring alone = CopyToolTo(L"padlume-tool-alone", false);
  ExpectMessage(RunSwitch(L"/Enable", alone), kEnableFailed);
  EXPECT_EQ(Userinit(), kDefaultUserinit);

  // A folder whose name holds a comma cannot be one Userinit entry.
  const std::wstring comma = CopyToolTo(L"padlume,tool", true);
  ExpectMessage(RunSwitch(L"/Enable", comma), kEnableFailed);
  EXPECT_EQ(Userinit(), kDefaultUserinit);

  // A copy beside its own Padlume.exe names that one, quoted, blanks and all.
  const std::wstring blanks = CopyToolTo(L"padlume tool copy", true);
  ExpectMessage(RunSwitch(L"/Enable", blanks), kEnabledNow);
  const std::wstring copyEntry =
      L",\"" + blanks.substr(0, blanks.size() - wcslen(kTool)) + L"Padlume.exe\" /StartupLock";
  EXPECT_EQ(Userinit(), kDefaultUserinit + copyEntry);
  // The tool in the build folder leaves the copy's entry alone.
  ExpectMessage(RunSwitch(L"/Disable"), kAlreadyDisabled);
  EXPECT_EQ(Userinit(), kDefaultUserinit + copyEntry);
  ExpectMessage(RunSwitch(L"/Disable", blanks), kDisabledNow);
  EXPECT_EQ(Userinit(), kDefaultUserinit);
}

// A Padlume.exe that users without administrator rights could replace is
// never named in Userinit: Windows would run their file at every log-on.
// Under Wine a file's DACL follows its Unix permissions: write for Everyone
// is what can be shown there.
TEST_F(ToolTest, EnableRefusesAProgramOthersCanChange) {
  const wchar_t* const kEveryoneMayWrite = L"D:P(A;OICI;FA;;;WD)";
  const std::wstring protectedTool = CopyToolTo(L"padlume-protected", true);
  const std::wstring protectedFolder = protectedTool.substr(0, protectedTool.size() - wcslen(kTool));
  const std::wstring outerTool = CopyToolTo(L"padlume-outer", false);
  const std::wstring outer = outerTool.substr(0, outerTool.size() - wcslen(kTool));
  CreateDirectoryW((outer + L"inner").c_str(), nullptr);
  folders_.push_back(outer + L"inner\\");
  for (const wchar_t* file : {kTool, L"Padlume.exe"}) {
    ASSERT_TRUE(CopyFileW(e2e::ProgramFolderFile(file).c_str(), (outer + L"inner\\" + file).c_str(), FALSE));
    copies_.push_back(outer + L"inner\\" + file);
  }
  const std::wstring openFolderTool = CopyToolTo(L"padlume-open", true);
  const std::wstring openFolder = openFolderTool.substr(0, openFolderTool.size() - wcslen(kTool));

  SetDacl(openFolder, kEveryoneMayWrite);
  SetDacl(outer, kEveryoneMayWrite);
  const struct {
    const char* name;
    std::wstring tool;
    std::function<void()> prepare;
  } refused[] = {
      {"its folder", openFolderTool, [] {}},
      {"a folder above it", outer + L"inner\\" + kTool, [] {}},
      {"the program file itself", protectedTool, [&] { SetDacl(protectedFolder + L"Padlume.exe", kEveryoneMayWrite); }},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    c.prepare();
    const Outcome out = RunSwitch(L"/Enable", c.tool);
    EXPECT_EQ(out.caption, L"Ovix PC Lock");
    EXPECT_NE(out.text.find(L"不是只有管理员才能修改"), std::wstring::npos) << ToAnsi(out.text);
    EXPECT_TRUE(out.exited);
    EXPECT_EQ(out.exitCode, std::optional<DWORD>(1u));
    EXPECT_EQ(Userinit(), kDefaultUserinit);
  }

  // Protected again (here: Everyone may only read), it is enabled.
  SetDacl(protectedFolder + L"Padlume.exe", L"D:P(A;;FA;;;BA)(A;;FA;;;SY)(A;;FR;;;WD)");
  ExpectMessage(RunSwitch(L"/Enable", protectedTool), kEnabledNow);
  EXPECT_EQ(Userinit(), kDefaultUserinit + L",\"" + protectedFolder + L"Padlume.exe\" /StartupLock");
  ExpectMessage(RunSwitch(L"/Disable", protectedTool), kDisabledNow);
}

TEST_F(ToolTest, DisableRemovesEveryEntryAndEnableThenDisableRestoresExactly) {
  const std::wstring beside = e2e::BinDir();
  const struct {
    const char* name;
    std::wstring before, after;
  } disables[] = {
      {"unquoted, from an earlier version", kDefaultUserinit + LegacyEntry(), kDefaultUserinit},
      {"both forms, twice", kDefaultUserinit + LegacyEntry() + L",b.exe" + Entry() + Entry(),
       kDefaultUserinit + L",b.exe"},
      // Text around a removed entry joins into a new one, which goes too.
      {"rejoined", kDefaultUserinit + L"," + beside + Entry() + L"Padlume.exe /StartupLock", kDefaultUserinit},
      // Longer than the old 1023-byte read: read whole, not taken for empty.
      {"long value", std::wstring(1500, L'y') + L"," + Entry(), std::wstring(1500, L'y') + L","},
  };
  for (const auto& c : disables) {
    SCOPED_TRACE(c.name);
    SetUserinit(c.before);
    ExpectMessage(RunSwitch(L"/Disable"), kDisabledNow);
    EXPECT_EQ(Userinit(), c.after);
  }

  // Characters outside the code page and blanks at the ends come back as they were.
  for (const std::wstring& original : {std::wstring(L"C:\\Windows\\system32\\userinit.exe,C:\\\x0E01\x0E02\\x.exe"),
                                       std::wstring(L"  C:\\Windows\\system32\\userinit.exe,  ")}) {
    SetUserinit(original);
    ExpectMessage(RunSwitch(L"/Enable"), kEnabledNow);
    EXPECT_EQ(Userinit(), original + Entry());
    ExpectMessage(RunSwitch(L"/Disable"), kDisabledNow);
    EXPECT_EQ(Userinit(), original);
  }
}

// What a lock ended by a kill leaves: the values set, the record of what
// they held. The repair puts that back, an administrator's values included;
// NoClose is never touched.
TEST_F(ToolTest, FixPutsBackWhatThePolicyValuesHeldBeforeTheLock) {
  const struct {
    const wchar_t* key;
    const wchar_t* name;
    std::optional<int32_t> before;
  } policies[] = {
      {L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", L"DisableTaskmgr", 1},
      {L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", L"HideFastUserSwitching",
       std::nullopt},
      {L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", L"NoClose", 1},
      {L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", L"NoLogoff", 0},
  };
  for (const auto& p : policies) {
    if (p.before) {
      SetRegValue(p.key, p.name, std::to_wstring(*p.before), kRegDword);
    } else {
      DeleteRegValue(p.key, p.name);
    }
  }
  RegistryPolicies registry;
  ASSERT_TRUE(ApplyPolicies(registry).All());  // as a lock does, then killed
  ASSERT_EQ(GetRegValue(policies[3].key, L"NoLogoff").number, 1);

  ExpectMessage(RunSwitch(L"/Fix"), kFixed);
  for (const auto& p : policies) {
    SCOPED_TRACE(ToAnsi(p.name));
    const RegValue v = GetRegValue(p.key, p.name);
    if (p.before) {
      ASSERT_EQ(v.kind, RegValue::Kind::Number);
      EXPECT_EQ(v.number, *p.before);
    } else {
      EXPECT_TRUE(v.IsEmpty());
    }
  }
  EXPECT_TRUE(GetRegValue(kAppRegistryKey, kPolicyRecordValue).IsEmpty());

  // Run again without a record (nothing locked since): the values stay.
  ExpectMessage(RunSwitch(L"/Fix"), kFixed);
  EXPECT_EQ(GetRegValue(policies[0].key, L"DisableTaskmgr").number, 1);
  EXPECT_EQ(Userinit(), kDefaultUserinit);  // untouched
}

// The window, found by its caption, and its button of the given caption.
HWND Button(HWND form, const wchar_t* caption) { return FindWindowExW(form, nullptr, L"Button", caption); }

TEST_F(ToolTest, AnythingElseOpensTheWindow) {
  for (const wchar_t* args : {L"/fix", L"/Fix now", L"", L"/ENABLE"}) {
    SCOPED_TRACE(ToAnsi(args));
    e2e::Program tool = e2e::Program::Start(kTool, args);
    ASSERT_TRUE(tool.Started());
    HWND form = e2e::WaitTopWindow(tool.Pid(), nullptr, L"Ovix PC Lock Tools", 15000);
    ASSERT_NE(form, nullptr);
    EXPECT_NE(Button(form, L"修复故障"), nullptr);
    EXPECT_NE(Button(form, L"启用在安全模式下开机锁定"), nullptr);
    EXPECT_NE(Button(form, L"禁用在安全模式下开机锁定"), nullptr);
    EXPECT_FALSE(e2e::FindMessageBox(tool.Pid()));
    PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_TRUE(tool.WaitExit(10000));
  }
  EXPECT_EQ(Userinit(), kDefaultUserinit);
}

TEST_F(ToolTest, WindowButtonsRunTheirActions) {
  SetRegValue(L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", L"DisableTaskmgr",
              L"0", kRegDword);
  RegistryPolicies registry;
  ApplyPolicies(registry);  // a lock's values, left by a kill
  e2e::Program tool = e2e::Program::Start(kTool);
  ASSERT_TRUE(tool.Started());
  HWND form = e2e::WaitTopWindow(tool.Pid(), nullptr, L"Ovix PC Lock Tools", 15000);
  ASSERT_NE(form, nullptr);
  e2e::Settle(300);
  EXPECT_TRUE(e2e::SaveScreenshot(L"tool_frmmain.png"));

  // Click a button with the mouse, read the message, answer it; the window stays.
  auto clickAndRead = [&](const wchar_t* caption) {
    HWND button = Button(form, caption);
    EXPECT_NE(button, nullptr);
    if (!button) return std::wstring();
    RECT r{};
    GetWindowRect(button, &r);
    e2e::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const e2e::MessageBoxInfo box = e2e::WaitMessageBox(tool.Pid(), 10000);
    EXPECT_TRUE(box) << "no message after " << ToAnsi(caption);
    if (!box) return std::wstring();
    EXPECT_EQ(box.caption, L"Ovix PC Lock");
    const std::wstring text = box.text;
    if (text == kEnabledNow) {
      e2e::Settle(200);
      e2e::SaveScreenshot(L"tool_message.png");
    }
    EXPECT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    EXPECT_TRUE(tool.Running());
    EXPECT_TRUE(IsWindowVisible(form));
    return text;
  };

  EXPECT_EQ(clickAndRead(L"启用在安全模式下开机锁定"), kEnabledNow);
  EXPECT_EQ(Userinit(), kDefaultUserinit + Entry());
  EXPECT_EQ(clickAndRead(L"启用在安全模式下开机锁定"), kAlreadyEnabled);
  EXPECT_EQ(clickAndRead(L"禁用在安全模式下开机锁定"), kDisabledNow);
  EXPECT_EQ(Userinit(), kDefaultUserinit);
  EXPECT_EQ(clickAndRead(L"修复故障"), kFixed);
  EXPECT_EQ(GetRegValue(L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System",
                        L"DisableTaskmgr")
                .number,
            0);

  PostMessageW(form, WM_CLOSE, 0, 0);
  EXPECT_TRUE(tool.WaitExit(10000));
}

}  // namespace
