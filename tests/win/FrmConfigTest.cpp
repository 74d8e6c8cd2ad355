// The settings dialog in-process: controls driven with window messages,
// messages recorded through the message sink, Config and the saved file
// checked.
#include <windows.h>
#include <commctrl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/ConfigFile.h"
#include "core/PatternHash.h"
#include "app/Forms.h"
#include "core/ImageCache.h"
#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "lockscreen/rules/GridModel.h"
#include "settings/FrmConfig.h"
#include "core/Registry.h"
#include "settings/rules/OptionTables.h"

namespace {

// One call to the message sink, kept in order. owner lets a test check which window the message
// box belongs to.
struct Message {
  std::wstring text, caption;
  UINT flags;
  HWND owner;
};

// One request to launch a program, recorded instead of being run.
struct ShellCall {
  std::wstring file, parameters;
};

// Returns an empty vector when the file cannot be opened, which the tests read as "not written". A
// short read trims the vector to the bytes actually read.
std::vector<uint8_t> ReadAll(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  DWORD size = GetFileSize(f, nullptr);
  bytes.resize(size);
  DWORD got = 0;
  ReadFile(f, bytes.data(), size, &got, nullptr);
  bytes.resize(got);
  CloseHandle(f);
  return bytes;
}

// Little-endian 32-bit read. The top byte is widened to uint32_t before shifting so that bit 31 is
// set in unsigned arithmetic. For example, bytes 21 4E 00 00 give 0x4E21 = 20001, the expected
// signature. The caller must keep at+3 in range.
int32_t Le32(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}
// Little-endian 16-bit read: bytes 01 00 give 1, and values with the top bit set come back
// negative.
int16_t Le16(const std::vector<uint8_t>& b, std::size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

// Texts longer than 1023 characters are cut.
std::wstring Text(HWND hwnd) {
  wchar_t buf[1024] = {};
  GetWindowTextW(hwnd, buf, 1024);
  return buf;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t buf[64] = {};
  GetClassNameW(hwnd, buf, 64);
  return buf;
}

// Direct children in z-order from the top; the per-page text comparison relies on this order.
std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

std::vector<std::wstring> ComboItems(HWND combo) {
  std::vector<std::wstring> items;
  const int n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    wchar_t buf[128] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    items.emplace_back(buf);
  }
  return items;
}

// Returns -1 (CB_ERR) when nothing is selected, which the tests expect for stored values that have
// no list entry.
int Selection(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

RECT ClientRectOf(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return r;
}

// A rectangle in the dialog's client coordinates.
RECT RectInForm(HWND hwnd, HWND form) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  // Maps both corners from screen to form client coordinates by treating the RECT as two POINTs.
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Each test runs against the process-wide Config, grid, paths and alert text. SetUp saves them,
// points the paths at a fresh temp folder and loads defaults; TearDown restores everything, so
// tests do not leak state into each other.
class FrmConfigTest : public ::testing::Test {
 protected:
  // GDI+ is started once per suite, for drawing the dialog's pictures. The token is kept in the
  // static member so it can be shut down.
  static void SetUpTestSuite() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr);
  }
  static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(gdiplusToken_); }

  void SetUp() override {
    savedConfig_ = Config;
    savedGrid_ = PatternGrid::Grid;
    savedAppPath_ = Paths::AppPath;
    savedConfigPath_ = Paths::ConfigFilePath;
    savedAlertText_ = ScreenValues::AlertText;

    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"padlume_frmconfig_test\\";
    // Removed before it is created, so a config file left in the folder cannot satisfy a later
    // ReadAll check.
    RemoveFolder();
    CreateDirectoryW(folder_.c_str(), nullptr);
    Paths::AppPath = folder_;
    Paths::ConfigFilePath = folder_ + L"OvixPLS.cfg";

    // Starts from a fresh record with defaults, the default pattern and a grid laid out for a 1366
    // x 768 screen, so dot centres are predictable.
    Config = ConfigRecord();
    ApplyDefaultValues(Config);
    SetDefaultPattern(Config);
    ComputeGridLayout(PatternGrid::Grid, Config.GridSize, 1366, 768);

    // Records every message. answers_ supplies replies in order; once it is empty, a yes/no box
    // gets IDNO and anything else IDOK, so unexpected questions are declined.
    previousSink_ =
        SetMessageSink([this](HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
          messages_.push_back({text, caption, flags, owner});
          if (!answers_.empty()) {
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
          }
          return (flags & MB_YESNO) == MB_YESNO ? IDNO : IDOK;
        });
    // Programs the dialog would launch are recorded here and never started.
    previousRunner_ = FrmConfig::SetShellRunner([this](const std::wstring& file, const std::wstring& parameters) {
      shellCalls_.push_back({file, parameters});
    });
  }

  void TearDown() override {
    // Unloaded before reset so the form's own close path runs; that path may write the config file
    // into the temp folder before the folder is removed.
    if (form_) form_->Unload();
    form_.reset();
    FrmConfig::SetShellRunner(previousRunner_);
    SetMessageSink(previousSink_);
    // Removes the Run-key value the dialog may have written for auto-start, so the test leaves no
    // registry trace.
    DeleteRegValue(kRunKey, L"Ovix PC Lock");
    Config = savedConfig_;
    PatternGrid::Grid = savedGrid_;
    Paths::AppPath = savedAppPath_;
    Paths::ConfigFilePath = savedConfigPath_;
    ScreenValues::AlertText = savedAlertText_;
    RemoveFolder();
  }

  // SHFileOperationW needs a double-null-terminated list with no trailing backslash. pop_back
  // drops the backslash, and the two appended nulls end the list. FOF_NO_UI deletes without
  // prompts; a failure because the folder is absent is ignored.
  void RemoveFolder() {
    std::wstring from = folder_;
    from.pop_back();
    from.append(2, L'\0');
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
  }

  // Pumps pending messages after creation, so creation-time handlers such as initial selections
  // and write-backs to Config have run before the test checks anything.
  FrmConfig& Open() {
    form_ = FrmConfig::Create();
    EXPECT_TRUE(form_);
    PumpPendingMessages();
    return *form_;
  }

  // A user's choice: the selection changes and the list tells its parent.
  void Choose(OptionList list, int index) {
    HWND combo = form_->Comb(list);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL sends no notification, so CBN_SELCHANGE is sent to the parent by hand, as a
    // real user's selection would produce.
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
  }

  // BM_CLICK goes through the button's normal click handling.
  void ClickReset(int index) { SendMessageW(form_->CmdReset(index), BM_CLICK, 0, 0); }

  // Sends a mouse message to the pattern picture at a dot's centre plus an offset. Button state is
  // MK_LBUTTON except on button-up, as a real drag reports it. dot indexes DialogDots directly, so
  // it must exist in the current grid.
  void Mouse(UINT msg, int dot, int dx = 0, int dy = 0) {
    const DotLayout& d = PatternGrid::Grid.DialogDots[static_cast<std::size_t>(dot)];
    SendMessageW(form_->PicReset()->hwnd(), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                 MAKELPARAM(d.CenterX + dx, d.CenterY + dy));
  }

  // Presses on the first dot, moves over the others and releases on the last.
  void DrawDots(const std::vector<int>& dots) {
    // dots must not be empty. A single dot gives a press and a release on it, with no moves.
    Mouse(WM_LBUTTONDOWN, dots.front());
    for (std::size_t i = 1; i < dots.size(); ++i) Mouse(WM_MOUSEMOVE, dots[i]);
    Mouse(WM_LBUTTONUP, dots.back());
  }

  // Slot 0 of Config.Pattern is kept apart, so the stored dots start at index 1; upTo values are
  // returned.
  std::vector<int32_t> StoredPattern(int upTo) const {
    return std::vector<int32_t>(Config.Pattern.begin() + 1, Config.Pattern.begin() + 1 + upTo);
  }

  static ULONG_PTR gdiplusToken_;
  std::unique_ptr<FrmConfig> form_;
  std::wstring folder_;
  // Every message shown since SetUp, oldest first.
  std::vector<Message> messages_;
  // Replies handed out one by one by the message sink; tests fill it before the action that asks.
  std::deque<int> answers_;
  std::vector<ShellCall> shellCalls_;

 private:
  ConfigRecord savedConfig_;
  GridLayout savedGrid_;
  std::wstring savedAppPath_, savedConfigPath_, savedAlertText_;
  MessageSink previousSink_;
  FrmConfig::ShellRunner previousRunner_;
};

ULONG_PTR FrmConfigTest::gdiplusToken_ = 0;

// ---------------------------------------------------------------------------

TEST_F(FrmConfigTest, LayoutCaptionsAndLists) {
  FrmConfig& f = Open();
  EXPECT_EQ(Text(f.hwnd()), L"Ovix电脑锁 - 设置");

  // The tab control must be a real common-control tab for the TCM_ messages below to work.
  ASSERT_EQ(ClassOf(f.TabSConfig()), std::wstring(WC_TABCONTROLW));
  const wchar_t* tabs[] = {L"重设解锁模式", L"常规选项", L"背景图片", L"高级选项"};
  ASSERT_EQ(SendMessageW(f.TabSConfig(), TCM_GETITEMCOUNT, 0, 0), 4);
  for (int i = 0; i < 4; ++i) {
    wchar_t buf[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = 64;
    // Each caption is read into a 64-character buffer and compared in order with the list above.
    SendMessageW(f.TabSConfig(), TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::wstring(buf), tabs[i]);
  }

  // Four pages at the same place and size; the button below them.
  const RECT page1 = RectInForm(f.PicConfig(1), f.hwnd());
  // Pages 2 to 4 must cover exactly the rectangle of page 1, since only the front page is shown.
  for (int i = 2; i <= 4; ++i) {
    const RECT page = RectInForm(f.PicConfig(i), f.hwnd());
    EXPECT_TRUE(EqualRect(&page1, &page)) << i;
  }
  EXPECT_EQ(Text(f.CmdConfig()), L"确定");
  // The OK button must sit below the pages, not over them.
  EXPECT_GE(RectInForm(f.CmdConfig(), f.hwnd()).top, page1.bottom);

  // Every text on every page, in order, per page: frames, labels, buttons.
  const struct {
    int page;
    std::vector<std::wstring> texts;
  } pages[] = {
      {1, {L" 解锁模式: ", L"重设解锁模式", L"备份解锁模式"}},
      {2,
       {L" 选项: ", L"开机自动锁定： ", L"电脑闲置后自动锁定：", L"电脑闲置后自动关闭显示器：", L"自动隐藏解锁小窗口：",
        L"锁定时自动断开网络连接：", L"报警当解锁出错次数超过指定次数：", L"解锁出错报警模式：", L"锁定键盘：",
        L"警示语："}},
      {3, {L" 背景图片: ", L"默认图片", L"指定图片"}},
      {4,
       {L" 高级选项: ",
        L"启用在安全模式下开机自动锁定功能，将使计算机提升到最高安全级别。注意：在开启安全软件的情况下，该设置将有可能"
        L"导致一个安全威胁警告框，请允许或忽略该安全警告，否则该设置将无法生效。",
        L"启用在安全模式下开机自动锁定", L"禁用在安全模式下开机自动锁定",
        L"修复由于非正常关闭所引发的程序故障，比如，无法使用'进程管理器'，或无法显示‘Windows桌面’和‘任务栏’等。",
        L"修复程序非正常关闭故障",
        L"更改电源管理选项来配合Ovix电脑锁的使用，由于系统自带的‘休眠’和‘关闭显示器选项’与Ovix电脑锁部分功能重叠，"
        L"你可以通过电源管理来关闭系统自带功能，从而为你带来更流畅的使用体验！",
        L"电源管理"}},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.page);
    std::vector<std::wstring> texts;
    for (HWND c : Children(f.PicConfig(p.page))) {
      const std::wstring cls = ClassOf(c);
      // Only buttons and statics that have text are counted. Both spellings of each class name are
      // accepted.
      if ((cls == L"Button" || cls == L"BUTTON" || cls == L"Static" || cls == L"STATIC") && !Text(c).empty()) {
        texts.push_back(Text(c));
      }
    }
    EXPECT_EQ(texts, p.texts);
  }

  const wchar_t* resetCaptions[] = {L"重设解锁模式",
                                    L"默认图片",
                                    L"指定图片",
                                    L"备份解锁模式",
                                    L"启用在安全模式下开机自动锁定",
                                    L"禁用在安全模式下开机自动锁定",
                                    L"修复程序非正常关闭故障",
                                    L"电源管理"};
  // CmdReset indices 0 to 7 map to these captions, and later tests click the buttons by these
  // indices.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Text(f.CmdReset(i)), resetCaptions[i]) << i;

  // Drop-down lists with their items, on the right pages.
  const struct {
    OptionList list;
    int page;
  } combos[] = {
      {OptionList::Grid, 1},    {OptionList::AutoStartLock, 2}, {OptionList::AutoLock, 2},
      {OptionList::Monitor, 2}, {OptionList::AutoHide, 2},      {OptionList::Disconnection, 2},
      {OptionList::Alert, 2},   {OptionList::AlertMode, 2},     {OptionList::LockKeyboard, 2},
      {OptionList::Effect, 3},
  };
  for (const auto& c : combos) {
    SCOPED_TRACE(static_cast<int>(c.list));
    HWND combo = f.Comb(c.list);
    EXPECT_EQ(GetParent(combo), f.PicConfig(c.page));
    // The low two style bits hold the combo type, so this checks for a drop-down list that cannot
    // be typed into.
    EXPECT_EQ(GetWindowLongW(combo, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
    EXPECT_EQ(ComboItems(combo), OptionItems(c.list));
  }
  EXPECT_EQ(GetParent(f.TxtAlertWord()), f.PicConfig(2));
  EXPECT_EQ(ClassOf(f.TxtAlertWord()), L"Edit");

  // The pattern picture is 320 x 320 client pixels, which the pixel tests index as y*320+x.
  const RECT pic = ClientRectOf(f.PicReset()->hwnd());
  EXPECT_EQ(pic.right, 320);
  EXPECT_EQ(pic.bottom, 320);
  EXPECT_EQ(GetParent(f.PicReset()->hwnd()), f.PicConfig(1));
  const RECT preview = ClientRectOf(f.PicBakImage()->hwnd());
  EXPECT_EQ(preview.right, 320);
  EXPECT_EQ(preview.bottom, 240);
  EXPECT_EQ(GetParent(f.PicBakImage()->hwnd()), f.PicConfig(3));
}

TEST_F(FrmConfigTest, TabsBringTheirPageToTheFront) {
  FrmConfig& f = Open();
  // Page 1 is in front on opening.
  EXPECT_EQ(f.FrontPage(), 1);
  for (int tab : {3, 2, 4, 1}) {
    SendMessageW(f.TabSConfig(), TCM_SETCURSEL, static_cast<WPARAM>(tab - 1), 0);
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so the notification is built (window, id, code) and
    // sent to the form as the tab control would send it.
    NMHDR hdr{f.TabSConfig(), static_cast<UINT_PTR>(GetDlgCtrlID(f.TabSConfig())), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(f.hwnd(), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ(f.FrontPage(), tab);
    for (int other = 1; other <= 4; ++other) {
      // WS_VISIBLE is read from the style rather than through IsWindowVisible, so the result does
      // not depend on whether the form itself is shown.
      const bool shown = (GetWindowLongW(f.PicConfig(other), GWL_STYLE) & WS_VISIBLE) != 0;
      EXPECT_EQ(shown, other == tab) << tab << " " << other;
    }
  }
}

TEST_F(FrmConfigTest, OpeningShowsConfigAndWritesItBackNormalised) {
  Config.AutoLockSeconds = 200;  // not a choice: shows "从不" and becomes 0
  Config.MonitorOffSeconds = 600;
  Config.AutoHideSeconds = 7200;
  Config.AlertThreshold = 0;  // alarm off: no selection, stays 0
  Config.AlertMode = 5;
  Config.LockKeyboard = 1;
  Config.DisconnectNetwork = 7;  // outside the list: no selection, unchanged
  Config.Effects = 1;
  Config.AlertWord = FixedText(std::wstring(L"  小心摄像头 \0rest", 13), kAlertWordLength);
  FrmConfig& f = Open();

  const struct {
    OptionList list;
    int selection;
  } shown[] = {
      {OptionList::AutoLock, 0},      {OptionList::Monitor, 6},        {OptionList::AutoHide, 13},
      {OptionList::Alert, -1},        {OptionList::AlertMode, 4},      {OptionList::LockKeyboard, 1},
      {OptionList::Effect, 1},        {OptionList::Disconnection, -1}, {OptionList::Grid, 0},
      {OptionList::AutoStartLock, 0},
  };
  // AutoHide 7200 s is item 13 and Monitor 600 s is item 6 of their lists. AlertMode 5 shows as
  // item 4, and LockKeyboard and Effects 1 show as item 1.
  for (const auto& s : shown) EXPECT_EQ(Selection(f.Comb(s.list)), s.selection) << static_cast<int>(s.list);
  // AutoLock's 200, which has no list entry, falls to item 0 and stores its value, 0. Alert and
  // Disconnection stay unselected and keep their values.
  EXPECT_EQ(Config.AutoLockSeconds, 0);
  EXPECT_EQ(Config.MonitorOffSeconds, 600);
  EXPECT_EQ(Config.AutoHideSeconds, 7200);
  EXPECT_EQ(Config.AlertThreshold, 0);
  EXPECT_EQ(Config.AlertMode, 5);
  EXPECT_EQ(Config.DisconnectNetwork, 7);
  // The edit shows the alert word cut at the embedded null and trimmed of spaces. Config gets it
  // back padded to kAlertWordLength, and the lock screen text gets it unpadded.
  EXPECT_EQ(Text(f.TxtAlertWord()), L"小心摄像头");
  EXPECT_EQ(Config.AlertWord, FixedText(L"小心摄像头", kAlertWordLength));
  EXPECT_EQ(ScreenValues::AlertText, L"小心摄像头");
  // Opening starts outside reset mode with a cleared 10-slot new pattern: slot 0 plus the 9 dots
  // of the default grid.
  EXPECT_FALSE(f.ResetMode());
  EXPECT_EQ(f.NewPattern(), std::vector<int32_t>(10, 0));
}

TEST_F(FrmConfigTest, DefaultsShowThreeTimesAndTheOneMinuteSiren) {
  FrmConfig& f = Open();
  // Each list's selected index is turned into its item text, which is compared with the expected
  // default.
  EXPECT_EQ(ComboItems(f.Comb(OptionList::Alert))[static_cast<std::size_t>(Selection(f.Comb(OptionList::Alert)))],
            L"3次");
  EXPECT_EQ(
      ComboItems(f.Comb(OptionList::AlertMode))[static_cast<std::size_t>(Selection(f.Comb(OptionList::AlertMode)))],
      L"鸣笛报警1分钟");
  EXPECT_EQ(Text(f.TxtAlertWord()), L"请别碰我的电脑！");
}

TEST_F(FrmConfigTest, EveryListWritesItsFieldAtOnceAndTheFileOnClosing) {
  FrmConfig& f = Open();
  const struct {
    OptionList list;
    int index;
    std::size_t offset;
    int size;
    int32_t stored;
  } cases[] = {
      {OptionList::AutoHide, 15, ConfigOffset::AutoHideSeconds, 4, 18000},
      {OptionList::AutoLock, 12, ConfigOffset::AutoLockSeconds, 4, 3600},
      {OptionList::Monitor, 0, ConfigOffset::MonitorOffSeconds, 4, 0},
      {OptionList::Alert, 6, ConfigOffset::AlertThreshold, 4, 7},
      {OptionList::AlertMode, 4, ConfigOffset::AlertMode, 4, 5},
      {OptionList::LockKeyboard, 1, ConfigOffset::LockKeyboard, 2, 1},
      {OptionList::Disconnection, 1, ConfigOffset::DisconnectNetwork, 2, 1},
      {OptionList::Effect, 0, ConfigOffset::Effects, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.list));
    // Each choice must change Config at once. The record is encoded and the field is read back at
    // its file offset, 4 or 2 bytes wide; for example, AutoHide item 15 must give 18000.
    Choose(c.list, c.index);
    const auto encoded = EncodeConfig(Config, SystemAnsiCodec());
    const std::vector<uint8_t> now(encoded.begin(), encoded.end());
    EXPECT_EQ(c.size == 4 ? Le32(now, c.offset) : Le16(now, c.offset), c.stored);
  }
  EXPECT_TRUE(ReadAll(Paths::ConfigFilePath).empty());  // nothing written before closing

  // Clicking OK unloads the form and writes the file. The file must be exactly kConfigFileSize
  // bytes, hold each chosen value at its offset, and carry 20001 as its signature.
  SendMessageW(f.CmdConfig(), BM_CLICK, 0, 0);
  EXPECT_FALSE(f.Loaded());
  const std::vector<uint8_t> file = ReadAll(Paths::ConfigFilePath);
  ASSERT_EQ(file.size(), kConfigFileSize);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.list));
    EXPECT_EQ(c.size == 4 ? Le32(file, c.offset) : Le16(file, c.offset), c.stored);
  }
  EXPECT_EQ(Le32(file, ConfigOffset::Signature), 20001);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FrmConfigTest, TheCloseBoxSavesAsTheButtonDoes) {
  Open();
  Choose(OptionList::AlertMode, 3);
  // WM_CLOSE takes the same save path as the OK button. AlertMode item 3 stores 4.
  SendMessageW(form_->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(form_->Loaded());
  const std::vector<uint8_t> file = ReadAll(Paths::ConfigFilePath);
  ASSERT_EQ(file.size(), kConfigFileSize);
  EXPECT_EQ(Le32(file, ConfigOffset::AlertMode), 4);
  // A second unload does not save again.
  DeleteFileW(Paths::ConfigFilePath.c_str());
  form_->Unload();
  EXPECT_TRUE(ReadAll(Paths::ConfigFilePath).empty());
}

TEST_F(FrmConfigTest, TheSameGridSizeChangesNothing) {
  Config.GridSize = 1;
  SetDefaultPattern(Config);
  ComputeGridLayout(PatternGrid::Grid, 1, 1366, 768);
  Config.Pattern[1] = 2;  // not the default any more
  const PatternArray before = Config.Pattern;
  Open();
  // Item 1 is the grid size already set, so the pattern, the size and the messages stay untouched.
  Choose(OptionList::Grid, 1);
  EXPECT_EQ(Config.Pattern, before);
  EXPECT_EQ(Config.GridSize, 1);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FrmConfigTest, AnotherGridSizeSetsItsDefaultPatternAndSaysSo) {
  FrmConfig& f = Open();
  // Set after opening, so the changed pattern is what a new grid size must replace.
  Config.Pattern[1] = 2;
  // Item 2 gives GridSize 2, a 5 x 5 grid with a 26-slot new pattern (slot 0 plus 25 dots), and
  // one notice owned by the dialog.
  Choose(OptionList::Grid, 2);
  EXPECT_EQ(Config.GridSize, 2);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, L"由于重设了解锁点阵，解锁模式将被设置为默认解");
  EXPECT_EQ(messages_[0].caption, L"Ovix PC Lock");
  EXPECT_EQ(messages_[0].owner, f.hwnd()) << "the message belongs to the dialog (modal to it)";
  ConfigRecord expected = Config;
  SetDefaultPattern(expected);
  EXPECT_EQ(Config.Pattern, expected.Pattern);
  EXPECT_EQ(PatternGrid::Grid.GridDim, 5);
  EXPECT_EQ(f.NewPattern(), std::vector<int32_t>(26, 0));
  // The picture shows the 5 x 5 default: blue between its first two dots.
  const std::vector<int32_t> dots(Config.Pattern.begin() + 1, Config.Pattern.begin() + 3);
  const DotLayout& a = PatternGrid::Grid.DialogDots[static_cast<std::size_t>(dots[0])];
  const DotLayout& b = PatternGrid::Grid.DialogDots[static_cast<std::size_t>(dots[1])];
  // The pixel halfway between the first two default dots must have the line colour; the top byte
  // is masked off before comparing.
  EXPECT_EQ(f.PicReset()->Pixels()[((a.CenterY + b.CenterY) / 2) * 320 + (a.CenterX + b.CenterX) / 2] & 0xFFFFFF,
            0x003FFFu);
}

TEST_F(FrmConfigTest, WarningTextIsStoredOnEveryChange) {
  FrmConfig& f = Open();
  const std::wstring long200 = std::wstring(100, L'a') + std::wstring(100, L'b');
  const struct {
    std::wstring typed, field, shown;
  } cases[] = {
      {L"  别动  ", FixedText(L"别动", 128), L"别动"},
      {long200, long200.substr(0, 128), long200},
      {L"", std::wstring(128, L' '), L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.size());
    SendMessageW(f.TxtAlertWord(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.typed.c_str()));
    EXPECT_EQ(Config.AlertWord, c.field);
    EXPECT_EQ(ScreenValues::AlertText, c.shown);
  }
  SendMessageW(f.TxtAlertWord(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(long200.c_str()));
  SendMessageW(f.CmdConfig(), BM_CLICK, 0, 0);
  const std::vector<uint8_t> file = ReadAll(Paths::ConfigFilePath);
  ASSERT_EQ(file.size(), kConfigFileSize);
  // On disk the field holds 128 bytes: the 100 'a's and then the first 28 'b's.
  EXPECT_EQ(std::string(file.begin() + ConfigOffset::AlertWord, file.begin() + ConfigOffset::AlertWord + 128),
            std::string(100, 'a') + std::string(28, 'b'));
}

TEST_F(FrmConfigTest, MaintenanceToolButtons) {
  FrmConfig& f = Open();
  const std::wstring tool = folder_ + L"PadlumeTool.exe";
  const struct {
    int index;
    const wchar_t* argument;
  } cases[] = {{4, L"/Enable"}, {5, L"/Disable"}, {6, L"/Fix"}};

  // Missing tool: only the message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    messages_.clear();
    ClickReset(c.index);
    ASSERT_EQ(messages_.size(), 1u);
    // The named path is folder_ plus the tool name, because SetUp points Paths::AppPath at
    // folder_.
    EXPECT_EQ(messages_[0].text, L"文件丢失：'" + tool + L"'。 请重新安装Ovix电脑锁来修复该文件");
    EXPECT_EQ(messages_[0].caption, L"Ovix PC Lock");
    // The icon nibble and the button nibble are checked separately.
    EXPECT_EQ(messages_[0].flags & 0xF0, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(messages_[0].flags & 0x0F, static_cast<UINT>(MB_OK));
  }
  EXPECT_TRUE(shellCalls_.empty());

  // An empty file is enough: only its presence decides between the notice and the shell runner.
  HANDLE file = CreateFileW(tool.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  messages_.clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    shellCalls_.clear();
    ClickReset(c.index);
    ASSERT_EQ(shellCalls_.size(), 1u);
    EXPECT_EQ(shellCalls_[0].file, tool);
    EXPECT_EQ(shellCalls_[0].parameters, c.argument);
  }
  EXPECT_TRUE(messages_.empty());

  shellCalls_.clear();
  // Button 7 hands rundll32 the control-panel arguments instead of the tool.
  ClickReset(7);
  ASSERT_EQ(shellCalls_.size(), 1u);
  EXPECT_EQ(shellCalls_[0].file, L"rundll32.exe");
  EXPECT_EQ(shellCalls_[0].parameters, L"shell32.dll,Control_RunDLL   Powercfg.cpl");
}

TEST_F(FrmConfigTest, DefaultPictureBlanksTheBackgroundPath) {
  Config.BackgroundImage = FixedText(L"C:\\pictures\\mine.jpg", kBackgroundImageLength);
  Open();
  // Reset button 1 blanks the stored image path to kBackgroundImageLength spaces, the empty value
  // of the fixed-width field.
  ClickReset(1);
  EXPECT_EQ(Config.BackgroundImage, std::wstring(kBackgroundImageLength, L' '));
}

// ---------------------------------------------------------------------------
// A new pattern

TEST_F(FrmConfigTest, FourDotsAreAcceptedAndStoredFollowedByZeros) {
  FrmConfig& f = Open();
  ClickReset(0);
  EXPECT_TRUE(f.ResetMode());
  // A press on a dot starts drawing and enters that dot.
  Mouse(WM_LBUTTONDOWN, 1);
  EXPECT_TRUE(f.IsDrawing());
  Mouse(WM_MOUSEMOVE, 2);
  Mouse(WM_MOUSEMOVE, 1);      // back onto an entered dot: nothing
  Mouse(WM_MOUSEMOVE, 2, 40);  // between dots: nothing
  Mouse(WM_MOUSEMOVE, 2);      // off and on again: nothing
  Mouse(WM_MOUSEMOVE, 3);
  Mouse(WM_MOUSEMOVE, 6);
  // Slots 1 to 4 hold 1, 2, 3 and 6 in entry order; revisits and positions between dots added
  // nothing.
  EXPECT_EQ(std::vector<int32_t>(f.NewPattern().begin() + 1, f.NewPattern().begin() + 5),
            (std::vector<int32_t>{1, 2, 3, 6}));
  // The success notice is answered OK and the backup question No, so no backup dialog opens.
  answers_ = {IDOK, IDNO};
  Mouse(WM_LBUTTONUP, 6);

  // Stored from slot 1, with the remaining slots of the 9-dot grid set to 0.
  EXPECT_EQ(StoredPattern(9), (std::vector<int32_t>{1, 2, 3, 6, 0, 0, 0, 0, 0}));
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].text, L"重设解锁模式成功，请务必记住该解锁模式！");
  EXPECT_EQ(messages_[0].caption, L"Ovix PC Lock");
  EXPECT_EQ(messages_[0].flags, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(messages_[1].text, L"是否需要备份该解锁模式，以防忘记解锁模式？");
  EXPECT_EQ(messages_[1].caption, L"备份解锁模式");
  EXPECT_EQ(messages_[1].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_FALSE(f.ResetMode());
  EXPECT_FALSE(f.IsDrawing());
  EXPECT_EQ(f.NewPattern(), std::vector<int32_t>(10, 0));

  // Idle again: the mouse changes nothing.
  messages_.clear();
  DrawDots({5, 6});
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(StoredPattern(4), (std::vector<int32_t>{1, 2, 3, 6}));
}

TEST_F(FrmConfigTest, PatternsOfFewerThanFourDotsAreRefusedOnEveryGrid) {
  const struct {
    const char* name;
    int gridSize;
    std::vector<int> dots;
    bool accepted;
  } cases[] = {
      {"dot 5 on 3x3", 0, {5}, false},
      {"three dots on 3x3", 0, {1, 2, 3}, false},
      {"four dots on 3x3", 0, {1, 2, 3, 6}, true},
      {"dot 9 on 4x4", 1, {9}, false},
      {"three dots on 4x4", 1, {1, 2, 3}, false},
      {"four dots on 4x4", 1, {1, 2, 3, 4}, true},
      {"dot 12 on 5x5", 2, {12}, false},
      {"three dots on 5x5", 2, {12, 13, 14}, false},
      {"four dots on 5x5", 2, {21, 22, 23, 24}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rebuilds the grid size, default pattern and layout before opening, because Mouse
    // reads dot centres from PatternGrid::Grid.
    Config.GridSize = static_cast<uint8_t>(c.gridSize);
    SetDefaultPattern(Config);
    ComputeGridLayout(PatternGrid::Grid, c.gridSize, 1366, 768);
    const PatternArray before = Config.Pattern;
    FrmConfig& f = Open();
    messages_.clear();
    ClickReset(0);
    DrawDots(c.dots);
    ASSERT_FALSE(messages_.empty());
    if (c.accepted) {
      EXPECT_EQ(messages_[0].text, L"重设解锁模式成功，请务必记住该解锁模式！");
      // The drawn dots fill the first slots, and every slot after them up to DotCount must be 0.
      for (int i = 1; i <= PatternGrid::Grid.DotCount(); ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        EXPECT_EQ(Config.Pattern[at], at <= c.dots.size() ? c.dots[at - 1] : 0) << i;
      }
    } else {
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0].text, L"重设解锁模式失败，请重新设置！");
      EXPECT_EQ(messages_[0].caption, L"Ovix PC Lock");
      EXPECT_EQ(messages_[0].flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
      // A refused pattern leaves the stored pattern as it was.
      EXPECT_EQ(Config.Pattern, before);
    }
    EXPECT_FALSE(f.ResetMode());
    // Unloaded inside the loop so the next Open starts a fresh form; TearDown unloads the last
    // one.
    form_->Unload();
  }
}

TEST_F(FrmConfigTest, APressBetweenDotsStartsNoDrag) {
  FrmConfig& f = Open();
  const PatternArray before = Config.Pattern;
  ClickReset(0);
  // The press lands 40 pixels right of dot 1's centre, away from every dot, so the later moves
  // over dots must not start a drag.
  Mouse(WM_LBUTTONDOWN, 1, 40, 0);  // between dots 1 and 2
  EXPECT_FALSE(f.IsDrawing());
  Mouse(WM_MOUSEMOVE, 2);
  Mouse(WM_MOUSEMOVE, 3);
  Mouse(WM_LBUTTONUP, 3);
  EXPECT_EQ(f.NewPattern(), std::vector<int32_t>(10, 0));
  EXPECT_TRUE(messages_.empty());
  // Reset mode stays on, still waiting for a press on a dot.
  EXPECT_TRUE(f.ResetMode());
  EXPECT_EQ(Config.Pattern, before);
}

// The picture shows white, and blue along the lines of the stored pattern.
TEST_F(FrmConfigTest, PictureShowsTheStoredPatternInBlueOnWhite) {
  Config.Pattern = PatternArray{};
  Config.Pattern[1] = 1;
  Config.Pattern[2] = 3;
  Config.Pattern[3] = 9;
  FrmConfig& f = Open();
  const uint32_t* px = f.PicReset()->Pixels();
  auto at = [&](int x, int y) { return px[y * 320 + x] & 0xFFFFFF; };
  const DotLayout* d = PatternGrid::Grid.DialogDots.data();
  // Corners far from every dot stay white.
  EXPECT_EQ(at(2, 2), 0xFFFFFFu);
  EXPECT_EQ(at(317, 317), 0xFFFFFFu);
  // Middle of the line 1 -> 3 (over dot 2) and of 3 -> 9 (over dot 6): lines run under the dots,
  // so look between the dots.
  EXPECT_EQ(at((d[1].CenterX + d[2].CenterX) / 2, d[1].CenterY), 0x003FFFu);
  EXPECT_EQ(at(d[3].CenterX, (d[3].CenterY + d[6].CenterY) / 2), 0x003FFFu);
  // No line between dots 4 and 5.
  EXPECT_EQ(at((d[4].CenterX + d[5].CenterX) / 2, d[4].CenterY), 0xFFFFFFu);
  // The line is 19 pixels wide.
  EXPECT_EQ(at((d[1].CenterX + d[2].CenterX) / 2, d[1].CenterY - 8), 0x003FFFu);
  EXPECT_EQ(at((d[1].CenterX + d[2].CenterX) / 2, d[1].CenterY - 12), 0xFFFFFFu);

  // Starting a reset shows the empty grid.
  ClickReset(0);
  EXPECT_EQ(at((d[1].CenterX + d[2].CenterX) / 2, d[1].CenterY), 0xFFFFFFu);
}

// A stored verifier tells nothing to show: the picture shows the pattern
// drawn in the verification dialog, handed over when the settings open.
TEST_F(FrmConfigTest, PictureShowsThePatternDrawnInTheVerificationDialog) {
  // Slot 0 is left empty and dots 1, 2, 3 and 6 follow it, giving a 10-slot drawn pattern.
  std::vector<int32_t> drawn(10, 0);
  const int32_t dots[] = {1, 2, 3, 6};
  for (std::size_t i = 0; i < 4; ++i) drawn[i + 1] = dots[i];
  // Config.Pattern now holds a verifier made from the drawing, so no dots can be read back from it
  // and the picture starts blank.
  ASSERT_TRUE(MakePatternVerifier(drawn, 9, Config.Pattern));
  FrmConfig& f = Open();
  const uint32_t* px = f.PicReset()->Pixels();
  auto at = [&](int x, int y) { return px[y * 320 + x] & 0xFFFFFF; };
  const DotLayout* d = PatternGrid::Grid.DialogDots.data();
  EXPECT_EQ(at((d[1].CenterX + d[2].CenterX) / 2, d[1].CenterY), 0xFFFFFFu) << "nothing known to show yet";
  // Handing over the drawing redraws the picture from it and keeps it as the shown pattern.
  f.ShowDrawnPattern(drawn);
  EXPECT_EQ(at((d[1].CenterX + d[2].CenterX) / 2, d[1].CenterY), 0x003FFFu);
  EXPECT_EQ(at(d[3].CenterX, (d[3].CenterY + d[6].CenterY) / 2), 0x003FFFu);
  EXPECT_EQ(at((d[4].CenterX + d[5].CenterX) / 2, d[4].CenterY), 0xFFFFFFu);
  EXPECT_EQ(f.ShownPattern(), drawn);
}

}  // namespace

// The dialog is opened and closed many times in a session: each opening
// uses the same icon handles instead of loading (and leaking) new ones.
TEST_F(FrmConfigTest, OpeningAgainLoadsNoNewIcons) {
  // Round 0 records the big and small icon handles; round 1 must get the same handles from a
  // freshly created form.
  HICON first[2] = {};
  for (int round = 0; round < 2; ++round) {
    FrmConfig& f = Open();
    const HICON big = reinterpret_cast<HICON>(SendMessageW(f.hwnd(), WM_GETICON, ICON_BIG, 0));
    const HICON small = reinterpret_cast<HICON>(SendMessageW(f.hwnd(), WM_GETICON, ICON_SMALL, 0));
    ASSERT_TRUE(big && small);
    if (round == 0) {
      first[0] = big;
      first[1] = small;
    } else {
      EXPECT_EQ(big, first[0]);
      EXPECT_EQ(small, first[1]);
    }
    // Unloaded and destroyed each round, so the second Open builds a new window.
    form_->Unload();
    form_.reset();
  }
}
