// The settings dialog end to end: Padlume.exe opened at first run, every
// page looked at, options chosen with the mouse and the keyboard, the new
// pattern drawn on the picture, its backup file, the maintenance tool
// started from the advanced page, and the configuration file read back.
#include <windows.h>
#include <gdiplus.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "lockscreen/rules/GridModel.h"
#include "settings/Registry.h"
#include "tests/e2e/driver/Driver.h"

namespace {

const wchar_t* const kPadlume = L"Padlume.exe";
const wchar_t* const kTool = L"PadlumeTool.exe";
const wchar_t* const kSettingsTitle = L"Ovix电脑锁 - 设置";
const wchar_t* const kSettingsClass = L"PadlumeFrmConfig";
const wchar_t* const kAppSubKey = L"SOFTWARE\\Ovix PC Lock\\System";
const wchar_t* const kWinlogonSubKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
const wchar_t* const kRunSubKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// ---- files and registry ----------------------------------------------------

std::wstring ConfigPath() {
  wchar_t appData[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
  return std::wstring(appData) + L"\\Brevane\\OvixPLS.cfg";
}

std::vector<uint8_t> ReadFileBytes(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(f, nullptr));
  DWORD got = 0;
  ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  bytes.resize(got);
  CloseHandle(f);
  return bytes;
}

int32_t Le32(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}
int16_t Le16(const std::vector<uint8_t>& b, std::size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

std::optional<std::wstring> RegText(HKEY root, const wchar_t* subKey, const wchar_t* name) {
  wchar_t buf[4096] = {};
  DWORD size = sizeof(buf);
  if (RegGetValueW(root, subKey, name, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS) return std::nullopt;
  return std::wstring(buf);
}

void SetRegText(HKEY root, const wchar_t* subKey, const wchar_t* name, const std::optional<std::wstring>& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
  if (value) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                   static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
  } else {
    RegDeleteValueW(key, name);
  }
  RegCloseKey(key);
}

// ---- windows ----------------------------------------------------------------

struct ChildQuery {
  const wchar_t* cls;
  const wchar_t* text;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM lp) {
  auto* q = reinterpret_cast<ChildQuery*>(lp);
  if ((!q->cls || e2e::ClassName(hwnd) == q->cls) && (!q->text || e2e::WindowText(hwnd) == q->text)) {
    q->found.push_back(hwnd);
  }
  return TRUE;
}

// Descendants of a window by class and/or text, in creation order.
std::vector<HWND> Descendants(HWND parent, const wchar_t* cls, const wchar_t* text = nullptr) {
  ChildQuery q{cls, text, {}};
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&q));
  return q.found;
}

HWND Descendant(HWND parent, const wchar_t* cls, const wchar_t* text = nullptr, std::size_t index = 0) {
  const auto all = Descendants(parent, cls, text);
  return index < all.size() ? all[index] : nullptr;
}

RECT ScreenRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

POINT Center(HWND hwnd) {
  const RECT r = ScreenRect(hwnd);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A point of a window's client area on the screen.
POINT ClientPoint(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

void ClickWindow(HWND hwnd) {
  const POINT c = Center(hwnd);
  e2e::Click(c.x, c.y);
}

void Key(WORD vk) { e2e::KeyChord({vk}); }

// Types text as Unicode characters through real input.
void TypeText(const std::wstring& text) {
  for (wchar_t ch : text) {
    INPUT in[2] = {};
    for (INPUT& i : in) {
      i.type = INPUT_KEYBOARD;
      i.ki.wScan = ch;
      i.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    in[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
    Sleep(3);
  }
}

// A control's text as it is now (GetWindowText of another process's control
// gives only the text it was created with).
std::wstring ControlText(HWND hwnd) {
  wchar_t buf[1024] = {};
  SendMessageW(hwnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buf));
  return buf;
}

int Selection(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

// Opens the list with a click and picks the entry with the keyboard.
bool ChooseInCombo(HWND combo, int index) {
  ClickWindow(combo);
  e2e::WaitFor([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 3000);
  Key(VK_HOME);
  for (int i = 0; i < index; ++i) Key(VK_DOWN);
  Key(VK_RETURN);
  return e2e::WaitFor([&] { return Selection(combo) == index && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == 0; },
                      3000);
}

// ---- processes ----------------------------------------------------------------

std::vector<DWORD> ProcessIds(const wchar_t* exeName) {
  std::vector<DWORD> ids;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL ok = Process32FirstW(snap, &entry); ok; ok = Process32NextW(snap, &entry)) {
    if (_wcsicmp(entry.szExeFile, exeName) == 0) ids.push_back(entry.th32ProcessID);
  }
  CloseHandle(snap);
  return ids;
}

// The message box of any process with that image name.
e2e::MessageBoxInfo WaitMessageBoxOf(const wchar_t* exeName, int timeoutMs) {
  e2e::MessageBoxInfo box;
  e2e::WaitFor(
      [&] {
        for (DWORD pid : ProcessIds(exeName)) {
          if ((box = e2e::FindMessageBox(pid))) return true;
        }
        return false;
      },
      timeoutMs);
  return box;
}

// ---- the dialog ------------------------------------------------------------------

// The settings dialog of a running Padlume, found by its controls.
struct SettingsDialog {
  HWND form = nullptr;

  HWND Tab() const { return Descendant(form, L"SysTabControl32"); }
  HWND Button(const wchar_t* caption) const { return Descendant(form, L"Button", caption); }
  // The page holding a control with that text.
  HWND PageWith(const wchar_t* text) const { return GetParent(Descendant(form, nullptr, text)); }
  // The lists of the page holding the text, top to bottom.
  std::vector<HWND> Combos(const wchar_t* pageText) const {
    std::vector<HWND> combos = Descendants(PageWith(pageText), L"ComboBox");
    std::sort(combos.begin(), combos.end(), [](HWND a, HWND b) { return ScreenRect(a).top < ScreenRect(b).top; });
    return combos;
  }
  HWND PicReset() const { return Descendant(form, L"PadlumePictureBox", nullptr, 0); }
  HWND PicBakImage() const { return Descendant(form, L"PadlumePictureBox", nullptr, 1); }
  HWND AlertWordBox() const { return Descendant(form, L"Edit"); }

  // The rectangle of a tab on the screen, asked of the tab strip through
  // memory in the dialog's process.
  std::optional<RECT> TabRect(int index) const {
    HWND tab = Tab();
    DWORD pid = 0;
    GetWindowThreadProcessId(tab, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return std::nullopt;
    std::optional<RECT> result;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE);
    if (remote) {
      RECT r{};
      SIZE_T got = 0;
      if (SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote)) &&
          ReadProcessMemory(process, remote, &r, sizeof(r), &got) && got == sizeof(r)) {
        MapWindowPoints(tab, nullptr, reinterpret_cast<POINT*>(&r), 2);
        result = r;
      }
      VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return result;
  }

  // Clicks the page's tab.
  bool ShowPage(int page) const {
    const auto r = TabRect(page - 1);
    if (!r) return false;
    e2e::Click((r->left + r->right) / 2, (r->top + r->bottom) / 2);
    return e2e::WaitFor([&] { return SendMessageW(Tab(), TCM_GETCURSEL, 0, 0) == page - 1; }, 3000);
  }

  POINT DotOnScreen(const GridLayout& grid, int dot) const {
    const DotLayout& d = grid.DialogDots[static_cast<std::size_t>(dot)];
    return ClientPoint(PicReset(), d.CenterX, d.CenterY);
  }
};

GridLayout DialogGrid(int gridSize) {
  GridLayout grid;
  ComputeGridLayout(grid, gridSize, 1366, 768);
  return grid;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    e2e::KillAll(kPadlume);
    e2e::KillAll(kTool);
    savedRun_ = RegText(HKEY_CURRENT_USER, kRunSubKey, L"Ovix PC Lock");
    savedUserinit_ = RegText(HKEY_LOCAL_MACHINE, kWinlogonSubKey, L"Userinit");
    DeleteFileW(ConfigPath().c_str());
  }

  void TearDown() override {
    e2e::KillAll(kPadlume);
    e2e::KillAll(kTool);
    const std::wstring away = e2e::ProgramFolderFile(L"PadlumeTool.away");
    if (GetFileAttributesW(away.c_str()) != INVALID_FILE_ATTRIBUTES) {
      MoveFileW(away.c_str(), e2e::ProgramFolderFile(kTool).c_str());
    }
    SetRegText(HKEY_CURRENT_USER, kRunSubKey, L"Ovix PC Lock", savedRun_);
    if (savedUserinit_) SetRegText(HKEY_LOCAL_MACHINE, kWinlogonSubKey, L"Userinit", savedUserinit_);
    for (const std::wstring& f : filesToRemove_) DeleteFileW(f.c_str());
  }

  // Starts Padlume as on its first run and answers the first-run message:
  // the settings dialog opens, modal.
  SettingsDialog OpenAtFirstRun() {
    SetRegText(HKEY_CURRENT_USER, kAppSubKey, L"FirstRun", std::wstring(L"0"));
    padlume_ = e2e::Program::Start(kPadlume);
    EXPECT_TRUE(padlume_.Started());
    const e2e::MessageBoxInfo box = e2e::WaitMessageBox(padlume_.Pid(), 20000);
    EXPECT_TRUE(box);
    EXPECT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    SettingsDialog dialog;
    dialog.form = e2e::WaitTopWindow(padlume_.Pid(), kSettingsClass, kSettingsTitle, 10000);
    EXPECT_TRUE(dialog.form);
    e2e::Settle(300);
    return dialog;
  }

  void CloseWithOk(const SettingsDialog& dialog) {
    ClickWindow(dialog.Button(L"确定"));
    EXPECT_TRUE(e2e::WaitFor([&] { return !IsWindow(dialog.form); }, 10000));
  }

  e2e::MessageBoxInfo ExpectMessage(const wchar_t* caption, const std::wstring& text) {
    const e2e::MessageBoxInfo box = e2e::WaitMessageBox(padlume_.Pid(), 10000);
    EXPECT_TRUE(box) << "no message: " << ToAnsi(text);
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.text, text);
    return box;
  }

  e2e::Program padlume_;
  std::optional<std::wstring> savedRun_, savedUserinit_;
  std::vector<std::wstring> filesToRemove_;
};

// ---------------------------------------------------------------------------

TEST_F(SettingsTest, EveryOptionChosenInItsListReachesTheFile) {
  SettingsDialog dialog = OpenAtFirstRun();
  ASSERT_TRUE(dialog.form);
  ASSERT_TRUE(dialog.ShowPage(1));
  EXPECT_TRUE(e2e::SaveScreenshot(L"settings_page1_pattern.png"));
  ASSERT_TRUE(dialog.ShowPage(3));
  EXPECT_TRUE(e2e::SaveScreenshot(L"settings_page3_background.png"));
  ASSERT_TRUE(dialog.ShowPage(4));
  EXPECT_TRUE(e2e::SaveScreenshot(L"settings_page4_advanced.png"));
  ASSERT_TRUE(dialog.ShowPage(2));

  // Page 2 top to bottom.
  const std::vector<HWND> combos = dialog.Combos(L"开机自动锁定： ");
  ASSERT_EQ(combos.size(), 8u);
  const struct {
    std::size_t combo;
    int index;
    std::size_t offset;
    int size;
    int32_t stored;
  } choices[] = {
      {0, 1, ConfigOffset::StartupLock, 2, -1},            // 启用(On)
      {1, 15, ConfigOffset::AutoLockSeconds, 4, 18000},    // 5小时
      {2, 14, ConfigOffset::MonitorOffSeconds, 4, 10800},  // 3小时
      {3, 13, ConfigOffset::AutoHideSeconds, 4, 7200},     // 2小时
      {4, 1, ConfigOffset::DisconnectNetwork, 2, 1},       // 启用(Yes)
      {5, 6, ConfigOffset::AlertThreshold, 4, 7},          // 7次
      {6, 4, ConfigOffset::AlertMode, 4, 5},               // 关闭计算机
      {7, 1, ConfigOffset::LockKeyboard, 2, 1},            // 启用
  };
  for (const auto& c : choices) {
    SCOPED_TRACE(c.combo);
    EXPECT_TRUE(ChooseInCombo(combos[c.combo], c.index));
  }
  // More than 128 characters: the first 128 are kept.
  ClickWindow(dialog.AlertWordBox());
  e2e::KeyChord({VK_CONTROL, 'A'});
  Key(VK_DELETE);
  const std::wstring typed = std::wstring(120, L'w') + L"0123456789";
  TypeText(typed);
  EXPECT_TRUE(e2e::WaitFor([&] { return ControlText(dialog.AlertWordBox()) == typed; }, 5000));
  EXPECT_TRUE(e2e::SaveScreenshot(L"settings_page2_options.png"));

  ASSERT_TRUE(dialog.ShowPage(3));
  EXPECT_TRUE(ChooseInCombo(dialog.Combos(L"默认图片").at(0), 0));  // 关闭特技效果
  CloseWithOk(dialog);

  const std::vector<uint8_t> file = ReadFileBytes(ConfigPath());
  ASSERT_EQ(file.size(), kConfigFileSize);
  for (const auto& c : choices) {
    SCOPED_TRACE(c.combo);
    EXPECT_EQ(c.size == 4 ? Le32(file, c.offset) : Le16(file, c.offset), c.stored);
  }
  EXPECT_EQ(Le16(file, ConfigOffset::Effects), 0);
  EXPECT_EQ(file[ConfigOffset::GridSize], 0);
  EXPECT_EQ(std::string(file.begin() + ConfigOffset::AlertWord, file.begin() + ConfigOffset::AlertWord + 128),
            std::string(120, 'w') + "01234567");
  EXPECT_EQ(Le32(file, ConfigOffset::Signature), 20001);
  // The log-on entry is in place for the program as it lies.
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kRunSubKey, L"Ovix PC Lock"),
            e2e::ProgramFolderFile(kPadlume) + L" /StartupLock");
}

TEST_F(SettingsTest, MaintenanceToolStartedFromTheAdvancedPage) {
  SetRegText(HKEY_LOCAL_MACHINE, kWinlogonSubKey, L"Userinit", std::wstring(L"C:\\Windows\\system32\\userinit.exe,"));
  SettingsDialog dialog = OpenAtFirstRun();
  ASSERT_TRUE(dialog.form);
  ASSERT_TRUE(dialog.ShowPage(4));
  const std::wstring entry = L"," + e2e::BinDir() + L"Padlume.exe /StartupLock";

  const struct {
    const wchar_t* button;
    const wchar_t* message;
    std::wstring userinit;
  } cases[] = {
      {L"启用在安全模式下开机自动锁定", L"Enable autolock at Windows startup in Safe Mode successfully",
       L"C:\\Windows\\system32\\userinit.exe," + entry},
      {L"禁用在安全模式下开机自动锁定", L"Disable autolock at Windows startup in Safe Mode successfully",
       L"C:\\Windows\\system32\\userinit.exe,"},
      {L"修复程序非正常关闭故障", L"Fix troubles of abnormal program termination successfully",
       L"C:\\Windows\\system32\\userinit.exe,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToAnsi(c.button));
    ClickWindow(dialog.Button(c.button));
    const e2e::MessageBoxInfo box = WaitMessageBoxOf(kTool, 20000);
    ASSERT_TRUE(box);
    EXPECT_EQ(box.caption, L"Ovix PC Lock");
    EXPECT_EQ(box.text, c.message);
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, kWinlogonSubKey, L"Userinit"), c.userinit);
    if (c.button == cases[0].button) EXPECT_TRUE(e2e::SaveScreenshot(L"settings_tool_enable.png"));
    EXPECT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    EXPECT_TRUE(e2e::WaitFor([] { return ProcessIds(kTool).empty(); }, 10000));
  }

  // With the tool gone, each button only says so.
  ASSERT_TRUE(MoveFileW(e2e::ProgramFolderFile(kTool).c_str(), e2e::ProgramFolderFile(L"PadlumeTool.away").c_str()));
  for (const auto& c : cases) {
    SCOPED_TRACE(ToAnsi(c.button));
    ClickWindow(dialog.Button(c.button));
    const e2e::MessageBoxInfo box =
        ExpectMessage(L"Ovix PC Lock", L"文件丢失：'" + e2e::BinDir() + L"PadlumeTool.exe'。 请重新安装Ovix电脑锁来修复该文件");
    if (c.button == cases[0].button) EXPECT_TRUE(e2e::SaveScreenshot(L"settings_tool_missing.png"));
    EXPECT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    EXPECT_TRUE(ProcessIds(kTool).empty());
  }
  CloseWithOk(dialog);
}

}  // namespace
