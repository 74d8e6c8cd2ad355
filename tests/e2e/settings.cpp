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
#include "core/Registry.h"
#include "settings/rules/PatternReset.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/PadlumeApp.h"

namespace {

const wchar_t* const kPadlume = L"Padlume.exe";
const wchar_t* const kTool = L"PadlumeTool.exe";
const wchar_t* const kSettingsTitle = L"Ovix电脑锁 - 设置";
const wchar_t* const kSettingsClass = L"PadlumeFrmConfig";
const wchar_t* const kWinlogonSubKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
const wchar_t* const kRunSubKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// ---- files and registry ----------------------------------------------------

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

// Machine values in the native view, where the programs keep them on 64-bit Windows.
REGSAM ViewOf(HKEY root) { return root == HKEY_LOCAL_MACHINE ? KEY_WOW64_64KEY : 0; }

std::optional<std::wstring> RegText(HKEY root, const wchar_t* subKey, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_READ | ViewOf(root), &key) != ERROR_SUCCESS) return std::nullopt;
  wchar_t buf[4096] = {};
  DWORD size = sizeof(buf) - sizeof(wchar_t);
  DWORD type = 0;
  const LONG status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  return std::wstring(buf);
}

void SetRegText(HKEY root, const wchar_t* subKey, const wchar_t* name, const std::optional<std::wstring>& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS | ViewOf(root), nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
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

bool WaitResponsive(HWND hwnd);

// Clicks the middle of a window once its thread takes messages (so that a
// window it was hiding is gone from the screen).
void ClickWindow(HWND hwnd) {
  WaitResponsive(hwnd);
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

// Waits until the window's thread takes messages again. Under Wine without a
// window manager, hiding a top-level window (a message box, a dialog) keeps
// its thread busy for up to two seconds; input sent meanwhile is merged.
bool WaitResponsive(HWND hwnd) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result) != 0;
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


// ---- the lock screen ----------------------------------------------------------

// The dots of the lock window on this screen.
GridLayout LockGrid(int gridSize) {
  GridLayout grid;
  ComputeGridLayout(grid, gridSize, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  return grid;
}

std::vector<POINT> LockPoints(const GridLayout& grid, const std::vector<int>& dots) {
  std::vector<POINT> points;
  for (int dot : dots) {
    const DotLayout& d = grid.LockDots[static_cast<std::size_t>(dot)];
    points.push_back(POINT{d.CenterX, d.CenterY});
  }
  return points;
}

// The pixels of a screen rectangle, row by row.
std::vector<COLORREF> CaptureScreen(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixels.push_back(GetPixel(mem, x, y));
  }
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// ---- the backup picture ----------------------------------------------------------

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // row by row
  uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF; }
};

std::optional<Picture> DecodePicture(const std::wstring& path) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return std::nullopt;
  std::optional<Picture> result;
  {
    Gdiplus::Bitmap bitmap(path.c_str());
    GUID format{};
    bitmap.GetRawFormat(&format);
    if (bitmap.GetLastStatus() == Gdiplus::Ok && format == Gdiplus::ImageFormatBMP) {
      Picture p;
      p.width = static_cast<int>(bitmap.GetWidth());
      p.height = static_cast<int>(bitmap.GetHeight());
      for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
          Gdiplus::Color c;
          bitmap.GetPixel(x, y, &c);
          p.argb.push_back(c.GetValue());
        }
      }
      result = p;
    }
  }
  Gdiplus::GdiplusShutdown(token);
  return result;
}

bool FileThere(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteText(const std::wstring& path, const std::string& text) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD wrote = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
  CloseHandle(f);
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
    // Under Wine a thread that has just hidden a top-level window (the cover
    // after an unlock) is busy for a while and a click then can get lost:
    // click again until the tab is taken.
    for (int attempt = 0; attempt < 4; ++attempt) {
      e2e::Click((r->left + r->right) / 2, (r->top + r->bottom) / 2);
      if (e2e::WaitFor([&] { return SendMessageW(Tab(), TCM_GETCURSEL, 0, 0) == page - 1; }, 3000)) return true;
    }
    return false;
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
    DeleteFileW(e2e::PadlumeConfigPath().c_str());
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
    e2e::SetAppValue(L"FirstRun", std::wstring(L"0"));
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

  // Starts Padlume on a good configuration and opens the settings with
  // Win+C and the stored (default) pattern drawn in the verification dialog.
  SettingsDialog OpenThroughVerification() {
    if (!padlume_.Running()) {
      e2e::SetAppValue(L"FirstRun", std::nullopt);
      EXPECT_TRUE(e2e::WriteConfig(e2e::QuietConfig()));
      padlume_ = e2e::StartPadlume();
    }
    e2e::FocusWindow focus;
    e2e::PressWinKey('C');
    HWND verify = e2e::WaitTopWindow(padlume_.Pid(), nullptr, L"Ovix电脑锁 - 验证用户", 10000);
    EXPECT_TRUE(verify);
    SettingsDialog dialog;
    if (!verify) return dialog;
    HWND picture = FindWindowExW(verify, nullptr, L"PadlumePicVerify", nullptr);
    WaitResponsive(verify);
    const GridLayout grid = DialogGrid(0);
    std::vector<POINT> points;
    for (int k : {7, 4, 1, 5, 9, 6, 3}) {
      points.push_back(ClientPoint(picture, grid.DialogDots[static_cast<std::size_t>(k)].CenterX,
                                   grid.DialogDots[static_cast<std::size_t>(k)].CenterY));
    }
    e2e::Drag(points, 6, 15);
    dialog.form = e2e::WaitTopWindow(padlume_.Pid(), kSettingsClass, kSettingsTitle, 10000);
    EXPECT_TRUE(dialog.form);
    if (dialog.form) WaitResponsive(dialog.form);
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

  void SaveBackupAs(const std::wstring& path) { AnswerFileDialog(L"Ovix电脑锁 - 备份解锁模式", path); }

  // Answers a file dialog by typing the path into its file name box and pressing Enter.
  void AnswerFileDialog(const wchar_t* title, const std::wstring& path) {
    HWND dialog = e2e::WaitTopWindow(padlume_.Pid(), L"#32770", title, 10000);
    ASSERT_TRUE(dialog) << "no file dialog";
    HWND name = GetDlgItem(dialog, 0x480);  // edt1
    if (!name) name = Descendant(GetDlgItem(dialog, 0x47C), L"Edit");  // cmb13
    if (!name) name = Descendant(dialog, L"Edit");
    ASSERT_TRUE(name);
    e2e::Settle(300);
    ClickWindow(name);
    e2e::KeyChord({VK_CONTROL, 'A'});
    Key(VK_DELETE);
    TypeText(path);
    ASSERT_TRUE(e2e::WaitFor([&] { return ControlText(name) == path; }, 5000)) << ToAnsi(ControlText(name));
    Key(VK_RETURN);
    EXPECT_TRUE(e2e::WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000));
    if (HWND form = e2e::FindTopWindow(padlume_.Pid(), kSettingsClass, nullptr)) WaitResponsive(form);
  }

  void Answer(const wchar_t* caption, const std::wstring& text, int button, const wchar_t* screenshot = nullptr) {
    const e2e::MessageBoxInfo box = ExpectMessage(caption, text);
    if (screenshot) {
      EXPECT_TRUE(e2e::SaveScreenshot(screenshot));
    }
    if (box) {
      EXPECT_TRUE(e2e::AnswerMessageBox(box, button));
    }
    if (HWND form = e2e::FindTopWindow(padlume_.Pid(), kSettingsClass, nullptr)) WaitResponsive(form);
  }

  static std::wstring TempFolder() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"padlume_settings_e2e\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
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

  const std::vector<uint8_t> file = ReadFileBytes(e2e::PadlumeConfigPath());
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
            L"\"" + e2e::ProgramFolderFile(kPadlume) + L"\" /StartupLock");
}

TEST_F(SettingsTest, MaintenanceToolStartedFromTheAdvancedPage) {
  SetRegText(HKEY_LOCAL_MACHINE, kWinlogonSubKey, L"Userinit", std::wstring(L"C:\\Windows\\system32\\userinit.exe,"));
  SettingsDialog dialog = OpenAtFirstRun();
  ASSERT_TRUE(dialog.form);
  ASSERT_TRUE(dialog.ShowPage(4));
  const std::wstring entry = L",\"" + e2e::BinDir() + L"Padlume.exe\" /StartupLock";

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
    if (c.button == cases[0].button) {
      EXPECT_TRUE(e2e::SaveScreenshot(L"settings_tool_enable.png"));
    }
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
    if (c.button == cases[0].button) {
      EXPECT_TRUE(e2e::SaveScreenshot(L"settings_tool_missing.png"));
    }
    EXPECT_TRUE(e2e::AnswerMessageBox(box, IDOK));
    EXPECT_TRUE(ProcessIds(kTool).empty());
  }
  CloseWithOk(dialog);
}


TEST_F(SettingsTest, NewPatternDrawnBackedUpAndUsedToUnlock) {
  const std::wstring folder = TempFolder();
  const std::wstring backup = folder + L"pattern_backup.bmp";
  const std::wstring noExtension = folder + L"pattern_noext";
  for (const std::wstring& f : {backup, noExtension, noExtension + L".bmp"}) {
    DeleteFileW(f.c_str());
    filesToRemove_.push_back(f);
  }
  SettingsDialog dialog = OpenAtFirstRun();
  ASSERT_TRUE(dialog.form);
  const GridLayout grid = DialogGrid(0);
  auto dot = [&](int k) { return dialog.DotOnScreen(grid, k); };

  // One dot is too short on the 3 x 3 grid.
  ClickWindow(dialog.Button(L"重设解锁模式"));
  e2e::Click(dot(5).x, dot(5).y);
  Answer(L"Ovix PC Lock", L"重设解锁模式失败，请重新设置！", IDOK);

  // Three dots dragged with the mouse, then backed up from the question.
  ClickWindow(dialog.Button(L"重设解锁模式"));
  e2e::Drag({dot(1), dot(2), dot(3)}, 6, 15);
  Answer(L"Ovix PC Lock", L"重设解锁模式成功，请务必记住该解锁模式！", IDOK, L"settings_new_pattern.png");
  Answer(L"备份解锁模式", L"是否需要备份该解锁模式，以防忘记解锁模式？", IDYES);
  SaveBackupAs(backup);
  ASSERT_TRUE(e2e::WaitFor([&] { return FileThere(backup); }, 5000));

  const auto picture = DecodePicture(backup);
  ASSERT_TRUE(picture) << "no bitmap file";
  EXPECT_EQ(picture->width, 320);
  EXPECT_EQ(picture->height, 320);
  EXPECT_EQ(picture->At(3, 3), 0xFFFFFFu);
  EXPECT_EQ(picture->At(316, 316), 0xFFFFFFu);
  const DotLayout* d = grid.DialogDots.data();
  // Blue between the dots of the pattern, white where it does not run.
  EXPECT_EQ(picture->At((d[1].CenterX + d[2].CenterX) / 2, d[1].CenterY), 0x003FFFu);
  EXPECT_EQ(picture->At((d[2].CenterX + d[3].CenterX) / 2, d[2].CenterY), 0x003FFFu);
  EXPECT_EQ(picture->At((d[4].CenterX + d[5].CenterX) / 2, d[4].CenterY), 0xFFFFFFu);
  EXPECT_EQ(picture->At(d[1].CenterX, (d[1].CenterY + d[4].CenterY) / 2), 0xFFFFFFu);

  // The name is taken exactly as typed, without an added extension.
  ClickWindow(dialog.Button(L"备份解锁模式"));
  SaveBackupAs(noExtension);
  EXPECT_TRUE(e2e::WaitFor([&] { return FileThere(noExtension); }, 5000));
  EXPECT_FALSE(FileThere(noExtension + L".bmp"));
  EXPECT_EQ(ReadFileBytes(noExtension), ReadFileBytes(backup));

  // An existing file: No leaves it alone, Yes replaces it.
  WriteText(backup, "not a picture");
  ClickWindow(dialog.Button(L"备份解锁模式"));
  SaveBackupAs(backup);
  Answer(L"备份解锁模式", L"文件已存在，是否替换该文件？", IDNO);
  const std::vector<uint8_t> kept = ReadFileBytes(backup);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "not a picture");
  ClickWindow(dialog.Button(L"备份解锁模式"));
  SaveBackupAs(backup);
  Answer(L"备份解锁模式", L"文件已存在，是否替换该文件？", IDYES);
  EXPECT_TRUE(e2e::WaitFor([&] { return ReadFileBytes(backup) == ReadFileBytes(noExtension); }, 5000));

  CloseWithOk(dialog);
  const std::vector<uint8_t> file = ReadFileBytes(e2e::PadlumeConfigPath());
  ASSERT_EQ(file.size(), kConfigFileSize);
  for (int i = 0; i < 37; ++i) {
    const int32_t expected = i >= 1 && i <= 3 ? i : 0;
    EXPECT_EQ(Le32(file, ConfigOffset::Pattern + 4 * static_cast<std::size_t>(i)), expected) << i;
  }

  // The new pattern opens the lock, the old one no longer does.
  e2e::FocusWindow focus;
  e2e::PressWinKey('A');
  ASSERT_TRUE(e2e::WaitFor([&] { return e2e::LooksLocked(padlume_.Pid()); }, 10000));
  e2e::Settle(500);
  const GridLayout lock = LockGrid(0);
  e2e::Drag(LockPoints(lock, {7, 4, 1, 5, 9, 6, 3}), 6, 15);
  EXPECT_FALSE(e2e::WaitFor([&] { return !e2e::LooksLocked(padlume_.Pid()); }, 2500));
  e2e::Drag(LockPoints(lock, {1, 2, 3}), 6, 15);
  EXPECT_TRUE(e2e::WaitFor([&] { return !e2e::LooksLocked(padlume_.Pid()); }, 10000));
}

TEST_F(SettingsTest, FiveByFiveGridTakesASingleDotTwelve) {
  SettingsDialog dialog = OpenAtFirstRun();
  ASSERT_TRUE(dialog.form);
  HWND gridList = dialog.Combos(L"重设解锁模式").at(0);
  // Picked with the mouse from the opened list.
  ClickWindow(gridList);
  ASSERT_TRUE(e2e::WaitFor([&] { return SendMessageW(gridList, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 3000));
  HWND list = e2e::FindTopWindow(padlume_.Pid(), L"ComboLBox", nullptr);
  ASSERT_TRUE(list);
  const int itemHeight = static_cast<int>(SendMessageW(gridList, CB_GETITEMHEIGHT, 0, 0));
  const RECT lr = ScreenRect(list);
  e2e::Click((lr.left + lr.right) / 2, lr.top + 1 + itemHeight * 2 + itemHeight / 2);
  Answer(L"Ovix PC Lock", L"由于重设了解锁点阵，解锁模式将被设置为默认解", IDOK);
  EXPECT_TRUE(e2e::WaitFor([&] { return Selection(gridList) == 2; }, 3000));
  e2e::Settle(200);
  EXPECT_TRUE(e2e::SaveScreenshot(L"settings_grid_5x5.png"));

  const GridLayout grid = DialogGrid(2);
  ClickWindow(dialog.Button(L"重设解锁模式"));
  const POINT twelve = dialog.DotOnScreen(grid, 12);
  e2e::Click(twelve.x, twelve.y);
  Answer(L"Ovix PC Lock", L"重设解锁模式成功，请务必记住该解锁模式！", IDOK);
  Answer(L"备份解锁模式", L"是否需要备份该解锁模式，以防忘记解锁模式？", IDNO);
  CloseWithOk(dialog);

  const std::vector<uint8_t> file = ReadFileBytes(e2e::PadlumeConfigPath());
  ASSERT_EQ(file.size(), kConfigFileSize);
  EXPECT_EQ(file[ConfigOffset::GridSize], 2);
  EXPECT_EQ(Le32(file, ConfigOffset::Pattern + 4), 12);
  for (int i = 2; i <= 36; ++i) EXPECT_EQ(Le32(file, ConfigOffset::Pattern + 4 * static_cast<std::size_t>(i)), 0) << i;
}

TEST_F(SettingsTest, WarningTextShowsOnTheLockScreenAtOnceAndAfterARestart) {
  SettingsDialog dialog = OpenAtFirstRun();
  ASSERT_TRUE(dialog.form);
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  const GridLayout lock = LockGrid(0);
  // The line under the panel where the warning text is drawn.
  const int textTop = h / 2 + lock.PanelSize / 2 + 20;
  const RECT textArea{w / 2 - 250, textTop, w / 2 + 250, textTop + 26};
  const std::vector<int> defaultPattern = {7, 4, 1, 5, 9, 6, 3};

  auto lockAndCapture = [&](const wchar_t* screenshot) {
    e2e::PressWinKey('A');
    EXPECT_TRUE(e2e::WaitFor([&] { return e2e::LooksLocked(padlume_.Pid()); }, 10000));
    e2e::Settle(800);
    EXPECT_TRUE(e2e::SaveScreenshot(screenshot));
    std::vector<COLORREF> pixels = CaptureScreen(textArea);
    e2e::Drag(LockPoints(lock, defaultPattern), 6, 15);
    EXPECT_TRUE(e2e::WaitFor([&] { return !e2e::LooksLocked(padlume_.Pid()); }, 10000));
    return pixels;
  };

  const std::vector<COLORREF> before = lockAndCapture(L"settings_alert_default.png");
  ASSERT_TRUE(dialog.ShowPage(2));
  ClickWindow(dialog.AlertWordBox());
  e2e::KeyChord({VK_CONTROL, 'A'});
  Key(VK_DELETE);
  const std::wstring typed = L"  此电脑已被锁定，请勿动手  ";
  TypeText(typed);
  ASSERT_TRUE(e2e::WaitFor([&] { return ControlText(dialog.AlertWordBox()) == typed; }, 5000));
  // Still in the dialog: the lock screen already shows it.
  const std::vector<COLORREF> typedNow = lockAndCapture(L"settings_alert_typed.png");
  EXPECT_NE(typedNow, before);

  ASSERT_TRUE(IsWindow(dialog.form));
  CloseWithOk(dialog);
  const std::vector<uint8_t> file = ReadFileBytes(e2e::PadlumeConfigPath());
  ASSERT_EQ(file.size(), kConfigFileSize);
  const std::string stored(file.begin() + ConfigOffset::AlertWord, file.begin() + ConfigOffset::AlertWord + 128);
  EXPECT_EQ(TrimBlanks(FromAnsi(stored)), TrimBlanks(typed));

  // A new start reads it from the file.
  padlume_.Kill();
  padlume_ = e2e::Program::Start(kPadlume);
  ASSERT_TRUE(padlume_.Started());
  // Loaded once its tray form exists (the last form made before the pictures).
  ASSERT_TRUE(e2e::WaitFor([&] { return e2e::TrayForm(padlume_.Pid()) != nullptr; }, 20000));
  e2e::Settle(1000);
  e2e::FocusWindow focus;
  const std::vector<COLORREF> restarted = lockAndCapture(L"settings_alert_restart.png");
  EXPECT_EQ(restarted, typedNow);
}

TEST_F(SettingsTest, BackgroundPictureChosenCancelledAndReset) {
  // A plain red picture to choose.
  const std::wstring red = TempFolder() + L"red.bmp";
  filesToRemove_.push_back(red);
  {
    const std::vector<uint32_t> pixels(64 * 48, 0xFFFF0000u);
    const std::vector<uint8_t> bytes = EncodeBmp24(64, 48, pixels.data());
    WriteText(red, std::string(bytes.begin(), bytes.end()));
  }
  SettingsDialog dialog = OpenThroughVerification();
  ASSERT_TRUE(dialog.form);
  ASSERT_TRUE(dialog.ShowPage(3));
  const POINT middle = Center(dialog.PicBakImage());
  const COLORREF builtIn = e2e::ScreenPixel(middle.x, middle.y);
  EXPECT_NE(builtIn, RGB(255, 0, 0));

  // Cancelled: nothing changes.
  ClickWindow(dialog.Button(L"指定图片"));
  HWND open = e2e::WaitTopWindow(padlume_.Pid(), L"#32770", L"Ovix PC Lock - Choose Background Image", 10000);
  ASSERT_TRUE(open);
  e2e::Settle(300);
  Key(VK_ESCAPE);
  ASSERT_TRUE(e2e::WaitFor([&] { return !IsWindow(open) || !IsWindowVisible(open); }, 10000));
  WaitResponsive(dialog.form);
  EXPECT_EQ(e2e::ScreenPixel(middle.x, middle.y), builtIn);

  ClickWindow(dialog.Button(L"指定图片"));
  AnswerFileDialog(L"Ovix PC Lock - Choose Background Image", red);
  EXPECT_TRUE(e2e::WaitFor([&] { return e2e::ScreenPixel(middle.x, middle.y) == RGB(255, 0, 0); }, 5000));
  EXPECT_TRUE(e2e::SaveScreenshot(L"settings_background_chosen.png"));

  // Alt+F4 closes it as the close box does: saved.
  e2e::KeyChord({VK_MENU, VK_F4});
  ASSERT_TRUE(e2e::WaitFor([&] { return !IsWindow(dialog.form); }, 10000));
  std::vector<uint8_t> file = ReadFileBytes(e2e::PadlumeConfigPath());
  ASSERT_EQ(file.size(), kConfigFileSize);
  const std::string path = ToAnsi(red);
  EXPECT_EQ(std::string(file.begin() + ConfigOffset::BackgroundImage,
                        file.begin() + ConfigOffset::BackgroundImage + static_cast<std::ptrdiff_t>(path.size())),
            path);

  // Opened again: a new dialog shows the chosen picture; the built-in one comes back.
  dialog = OpenThroughVerification();
  ASSERT_TRUE(dialog.form);
  ASSERT_TRUE(dialog.ShowPage(3));
  EXPECT_EQ(e2e::ScreenPixel(middle.x, middle.y), RGB(255, 0, 0));
  ClickWindow(dialog.Button(L"默认图片"));
  EXPECT_TRUE(e2e::WaitFor([&] { return e2e::ScreenPixel(middle.x, middle.y) == builtIn; }, 5000));
  CloseWithOk(dialog);
  file = ReadFileBytes(e2e::PadlumeConfigPath());
  ASSERT_EQ(file.size(), kConfigFileSize);
  EXPECT_EQ(std::string(file.begin() + ConfigOffset::BackgroundImage,
                        file.begin() + ConfigOffset::BackgroundImage + kBackgroundImageLength),
            std::string(kBackgroundImageLength, ' '));
}

}  // namespace
