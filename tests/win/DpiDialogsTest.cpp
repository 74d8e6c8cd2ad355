// The dialogs at the DPI the test prefix is set to (PADLUME_TEST_DPI; run by
// tests/dpi/dpi-test.sh at 96, 120, 144 and 192) and after a move to a
// monitor of another DPI (WM_DPICHANGED): every control inside its parent,
// no two visible siblings overlapping, no text cut, the client area the
// design size scaled; a screenshot of each dialog per DPI.
#include <windows.h>
#include <commctrl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/ConfigFile.h"
#include "core/Dpi.h"
#include "core/Registry.h"
#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/DpiScale.h"
#include "lockscreen/rules/GridModel.h"
#include "session/FrmAbout.h"
#include "session/FrmVerify.h"
#include "settings/FrmConfig.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/win/LockScreenWorld.h"
#include "tool/FrmMain.h"

namespace {

uint32_t TestDpi() {
  const char* value = std::getenv("PADLUME_TEST_DPI");
  const int dpi = value ? std::atoi(value) : 0;
  return dpi > 0 ? static_cast<uint32_t>(dpi) : kDesignDpi;
}

// The test program declares what the programs declare in their manifests:
// per-monitor DPI awareness (version 2 where the system has it).
void BecomePerMonitorAware() {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  using SetContext = BOOL(WINAPI*)(HANDLE);
  if (auto set = reinterpret_cast<SetContext>(GetProcAddress(user32, "SetProcessDpiAwarenessContext"))) {
    if (set(reinterpret_cast<HANDLE>(-4)) || set(reinterpret_cast<HANDLE>(-3))) return;  // v2, v1
  }
  SetProcessDPIAware();
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

std::wstring TextOf(HWND hwnd) {
  wchar_t text[1024] = {};
  GetWindowTextW(hwnd, text, 1024);
  return text;
}

std::string Describe(HWND hwnd) {
  std::ostringstream out;
  out << e2e::Utf8(ClassOf(hwnd)) << " \"" << e2e::Utf8(TextOf(hwnd)) << "\" id " << GetDlgCtrlID(hwnd);
  return out.str();
}

std::string Describe(const RECT& r) {
  std::ostringstream out;
  out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
  return out.str();
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

// A child's window rectangle in its parent's client coordinates.
RECT RectInParent(HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool IsGroupBox(HWND hwnd) {
  return ClassOf(hwnd) == L"Button" && (GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The font a control draws its text in: its own, or the dialog font of the
// DPI for the windows of the program's own classes that keep theirs
// elsewhere (the About box's links: the dialog font underlined).
HFONT FontOf(HWND hwnd, uint32_t dpi) {
  const auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  return font ? font : DialogFont(dpi);
}

// The size `text` takes in `font`: one line, or word-wrapped into `width`.
SIZE TextExtent(HFONT font, const std::wstring& text, UINT format, int width = 0) {
  WindowDc screen(nullptr);
  SelectedObject selected(screen.get(), font);
  RECT r{0, 0, width, 0};
  DrawTextW(screen.get(), text.c_str(), -1, &r, DT_CALCRECT | format);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Where a control's text is cut, or "" when it fits.
std::string CutText(HWND control, uint32_t dpi) {
  const std::wstring cls = ClassOf(control);
  const HFONT font = FontOf(control, dpi);
  RECT client{};
  GetClientRect(control, &client);
  const int w = client.right, h = client.bottom;
  std::ostringstream out;
  auto check = [&](const std::wstring& text, SIZE extent, int room, int roomHeight) {
    if (extent.cx > room || extent.cy > roomHeight) {
      out << "\"" << e2e::Utf8(text) << "\" needs " << extent.cx << " x " << extent.cy << ", has " << room << " x "
          << roomHeight << "; ";
    }
  };
  const std::wstring text = TextOf(control);
  if (cls == L"Static") {
    // Statics break lines at words: the wrapped text must fit in height.
    if (!text.empty()) check(text, TextExtent(font, text, DT_WORDBREAK | DT_NOPREFIX, w), w, h);
  } else if (cls == L"Button") {
    const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    const SIZE extent = TextExtent(font, text, DT_SINGLELINE);
    if (type == BS_GROUPBOX) {
      check(text, extent, w - 16, h);  // the caption sits in the frame's top edge, inside its corners
    } else {
      // A push button draws its caption inside a raised edge and the focus rectangle.
      const int edge = 3;
      check(text, extent, w - 2 * edge, h - 2 * edge);
    }
  } else if (cls == L"ComboBox") {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    GetComboBoxInfo(control, &info);
    const int room = info.rcItem.right - info.rcItem.left;
    const int roomHeight = info.rcItem.bottom - info.rcItem.top;
    const int count = static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t item[256] = {};
      SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
      check(item, TextExtent(font, item, DT_SINGLELINE | DT_NOPREFIX), room, roomHeight);
    }
  } else if (cls == L"Edit") {
    check(L"(a line of the edit box)", TextExtent(font, L"警示语Ag", DT_SINGLELINE | DT_NOPREFIX), w, h);
  } else if (cls == WC_TABCONTROLW) {
    const int count = TabCtrl_GetItemCount(control);
    for (int i = 0; i < count; ++i) {
      wchar_t caption[64] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = caption;
      item.cchTextMax = 64;
      TabCtrl_GetItem(control, i, &item);
      RECT tab{};
      TabCtrl_GetItemRect(control, i, &tab);
      check(caption, TextExtent(font, caption, DT_SINGLELINE | DT_NOPREFIX), tab.right - tab.left,
            tab.bottom - tab.top);
    }
  } else if (cls == L"PadlumeLinkLabel") {
    LOGFONTW lf{};
    GetObjectW(font, sizeof(lf), &lf);
    lf.lfUnderline = TRUE;
    UniqueFont underlined(CreateFontIndirectW(&lf));
    check(text, TextExtent(underlined.get(), text, DT_SINGLELINE | DT_NOPREFIX), w, h);
  }
  return out.str();
}

// Every visible window under `parent`: inside its parent's client area, no
// visible sibling overlapping it, its text not cut. Group boxes frame the
// controls beside them, and the tab strip lies under its pages: both are
// left out of the overlap check (their contents are checked inside the page).
void ExpectTidyLayout(HWND parent, uint32_t dpi) {
  RECT client{};
  GetClientRect(parent, &client);
  std::vector<std::pair<HWND, RECT>> shown;
  for (HWND child : Children(parent)) {
    if (!IsWindowVisible(child)) continue;
    const RECT r = RectInParent(child);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
        << Describe(child) << " at " << Describe(r) << " lies outside its parent's client area " << Describe(client)
        << " (" << Describe(parent) << ")";
    const std::string cut = CutText(child, dpi);
    EXPECT_TRUE(cut.empty()) << Describe(child) << ": text cut: " << cut;
    if (!IsGroupBox(child) && ClassOf(child) != WC_TABCONTROLW) shown.emplace_back(child, r);
    ExpectTidyLayout(child, dpi);
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      RECT both{};
      EXPECT_FALSE(IntersectRect(&both, &shown[i].second, &shown[j].second))
          << Describe(shown[i].first) << " at " << Describe(shown[i].second) << " overlaps " << Describe(shown[j].first)
          << " at " << Describe(shown[j].second);
    }
  }
}

void ExpectClientSize(HWND dialog, int width96, int height96, uint32_t dpi) {
  RECT client{};
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, ScaleForDpi(width96, dpi)) << "client width at " << dpi << " DPI";
  EXPECT_EQ(client.bottom, ScaleForDpi(height96, dpi)) << "client height at " << dpi << " DPI";
}

// Shows the dialog in front and saves a picture of it (PADLUME_SCREENSHOT_DIR,
// a Windows path, or the screenshots folder beside the programs).
void SaveDialogPicture(HWND dialog, const std::wstring& name) {
  ShowWindow(dialog, SW_SHOWNORMAL);
  SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  // Shown when the window is visible and nothing in it waits to be painted.
  e2e::WaitFor([&] { return IsWindowVisible(dialog) && !GetUpdateRect(dialog, nullptr, FALSE); }, 3000, 20);
  e2e::Settle(100);
  RECT r{};
  GetWindowRect(dialog, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  WindowDc screen(nullptr);
  UniqueMemDc memory(CreateCompatibleDC(screen.get()));
  UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), w, h));
  {
    SelectedObject selected(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, w, h, screen.get(), r.left, r.top, SRCCOPY | CAPTUREBLT);
  }
  wchar_t folder[MAX_PATH] = {};
  std::wstring dir = GetEnvironmentVariableW(L"PADLUME_SCREENSHOT_DIR", folder, MAX_PATH) ? folder : L"";
  if (dir.empty()) dir = e2e::ScreenshotDir();
  if (dir.back() != L'\\') dir += L'\\';
  Gdiplus::Bitmap picture(bitmap.get(), nullptr);
  const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  const std::wstring path = dir + name;
  EXPECT_EQ(picture.Save(path.c_str(), &png, nullptr), Gdiplus::Ok) << e2e::Utf8(path);
}

// What a monitor of `dpi` sends when the dialog is moved onto it.
void MoveToMonitorOfDpi(HWND dialog, uint32_t dpi) {
  RECT suggested{};
  GetWindowRect(dialog, &suggested);
  SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// Another DPI to move to from the one under test (where the settings dialog
// still fits the test screen of 1366 x 768).
uint32_t OtherDpi(uint32_t dpi) { return dpi == 120 ? 96 : 120; }

// A dialog opens at the DPI of its monitor, or, where it would not fit the
// work area at that DPI, at a lower one at which it fits.
void ExpectOpenedAtDpiThatFits(HWND dialog, uint32_t laidOut, uint32_t monitor, int width96, int height96) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT outer{}, client{};
  GetWindowRect(dialog, &outer);
  GetClientRect(dialog, &client);
  const int frameW = (outer.right - outer.left) - client.right, frameH = (outer.bottom - outer.top) - client.bottom;
  if (laidOut == monitor) return;
  EXPECT_LT(laidOut, monitor);
  EXPECT_TRUE(ScaleForDpi(width96, monitor) + frameW > work.right - work.left ||
              ScaleForDpi(height96, monitor) + frameH > work.bottom - work.top)
      << "laid out at " << laidOut << " DPI though it fits at the monitor's " << monitor;
  EXPECT_TRUE(outer.left >= work.left && outer.top >= work.top && outer.right <= work.right &&
              outer.bottom <= work.bottom)
      << "the window " << Describe(outer) << " does not fit the work area " << Describe(work);
}

class DpiDialogs : public LockScreenTest {
 protected:
  static void SetUpTestSuite() { BecomePerMonitorAware(); }

  void SetUp() override {
    LockScreenTest::SetUp();
    dpi_ = TestDpi();
    savedConfig_ = Config;
    savedGrid_ = PatternGrid::Grid;
    savedAppPath_ = Paths::AppPath;
    savedConfigPath_ = Paths::ConfigFilePath;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"padlume_dpi_dialogs\\";
    CreateDirectoryW(folder_.c_str(), nullptr);
    Paths::AppPath = folder_;
    Paths::ConfigFilePath = folder_ + L"OvixPLS.cfg";
    Config = ConfigRecord();
    ApplyDefaultValues(Config);
    SetDefaultPattern(Config);
    // No idle lock, screen off or hiding while the dialogs are looked at.
    Config.AutoLockSeconds = Config.MonitorOffSeconds = Config.AutoHideSeconds = 0;
    ComputeGridLayout(PatternGrid::Grid, Config.GridSize, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    previousSink_ = SetMessageSink([](HWND, const std::wstring&, const std::wstring&, UINT flags) {
      return (flags & MB_YESNO) == MB_YESNO ? IDNO : IDOK;
    });
    ASSERT_EQ(DpiWhereDialogsOpen(), dpi_) << "the monitor is not at the DPI under test: is PADLUME_TEST_DPI the "
                                              "prefix's LogPixels?";
  }

  void TearDown() override {
    SetMessageSink(previousSink_);
    DeleteRegValue(kRunKey, L"Ovix PC Lock");
    DeleteFileW(Paths::ConfigFilePath.c_str());
    RemoveDirectoryW(folder_.c_str());
    Config = savedConfig_;
    PatternGrid::Grid = savedGrid_;
    Paths::AppPath = savedAppPath_;
    Paths::ConfigFilePath = savedConfigPath_;
    LockScreenTest::TearDown();
  }

  std::wstring Shot(const wchar_t* what) const { return std::wstring(what) + L".png"; }

  uint32_t dpi_ = kDesignDpi;

 private:
  ConfigRecord savedConfig_;
  GridLayout savedGrid_;
  std::wstring savedAppPath_, savedConfigPath_, folder_;
  MessageSink previousSink_;
};

void SelectPage(FrmConfig& form, int page) {
  TabCtrl_SetCurSel(form.TabSConfig(), page - 1);
  form.TabSConfig_Click();
  ASSERT_EQ(form.FrontPage(), page);
}

}  // namespace

TEST_F(DpiDialogs, SettingsPagesAreLaidOutAtTheMonitorsDpi) {
  std::unique_ptr<FrmConfig> form = FrmConfig::Create();
  ASSERT_TRUE(form);
  ExpectOpenedAtDpiThatFits(form->hwnd(), form->Dpi(), dpi_, 440, 512);
  const wchar_t* const pages[] = {L"settings_1_pattern", L"settings_2_options", L"settings_3_background",
                                  L"settings_4_advanced"};
  const uint32_t opened = form->Dpi();
  for (uint32_t dpi : {opened, OtherDpi(dpi_)}) {
    SCOPED_TRACE(testing::Message() << "at " << dpi << " DPI");
    if (dpi != form->Dpi()) MoveToMonitorOfDpi(form->hwnd(), dpi);
    EXPECT_EQ(form->Dpi(), dpi);
    ExpectClientSize(form->hwnd(), 440, 512, dpi);
    for (int page = 1; page <= FrmConfig::kTabCount; ++page) {
      SCOPED_TRACE(testing::Message() << "page " << page);
      SelectPage(*form, page);
      ExpectTidyLayout(form->hwnd(), dpi);
      if (dpi == opened) SaveDialogPicture(form->hwnd(), Shot(pages[page - 1]));
    }
    // The pictures are the design sizes scaled.
    EXPECT_EQ(form->PicReset()->Width(), ScaleForDpi(FrmConfig::kPatternSize, dpi));
    EXPECT_EQ(form->PicBakImage()->Height(), ScaleForDpi(FrmConfig::kPreviewHeight, dpi));
  }
  form->Unload();
}

TEST_F(DpiDialogs, VerificationAboutAndToolAreLaidOutAtTheMonitorsDpi) {
  struct Case {
    const wchar_t* name;
    int width96, height96;
    std::function<std::unique_ptr<BaseWindow>()> open;
    std::function<uint32_t(BaseWindow&)> dpi;
  };
  const Case cases[] = {
      {L"verify", 356, 405, [] { return std::unique_ptr<BaseWindow>(FrmVerify::Create([](bool) {})); },
       [](BaseWindow& w) { return static_cast<FrmVerify&>(w).Dpi(); }},
      {L"about", 443, 267, [] { return std::unique_ptr<BaseWindow>(FrmAbout::Create([] {})); },
       [](BaseWindow& w) { return static_cast<FrmAbout&>(w).Dpi(); }},
      {L"tool", 300, 172, [] { return std::unique_ptr<BaseWindow>(FrmMain::Create(SW_SHOWNORMAL)); },
       [](BaseWindow& w) { return static_cast<FrmMain&>(w).Dpi(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(e2e::Utf8(c.name));
    std::unique_ptr<BaseWindow> form = c.open();
    ASSERT_TRUE(form);
    ExpectOpenedAtDpiThatFits(form->hwnd(), c.dpi(*form), dpi_, c.width96, c.height96);
    const uint32_t opened = c.dpi(*form);
    for (uint32_t dpi : {opened, OtherDpi(dpi_)}) {
      SCOPED_TRACE(testing::Message() << "at " << dpi << " DPI");
      if (dpi != c.dpi(*form)) MoveToMonitorOfDpi(form->hwnd(), dpi);
      EXPECT_EQ(c.dpi(*form), dpi);
      ExpectClientSize(form->hwnd(), c.width96, c.height96, dpi);
      ExpectTidyLayout(form->hwnd(), dpi);
      if (dpi == opened) SaveDialogPicture(form->hwnd(), Shot(c.name));
    }
    form.reset();
  }
  // The tool's window ends its program when it goes: that quit is not this test's.
  MSG quit;
  PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// A pattern drawn with the mouse on the settings picture at 144 DPI: the
// points of the picture's pixels find the dots of the design panel, and the
// picture shows the pattern where it was drawn.
TEST_F(DpiDialogs, PatternDrawnOnTheSettingsPictureAt144DpiIsRecognised) {
  constexpr uint32_t kDpi = 144;
  std::unique_ptr<FrmConfig> form = FrmConfig::Create();
  ASSERT_TRUE(form);
  if (form->Dpi() != kDpi) MoveToMonitorOfDpi(form->hwnd(), kDpi);
  ASSERT_EQ(form->Dpi(), kDpi);
  const HWND picture = form->PicReset()->hwnd();
  RECT client{};
  GetClientRect(picture, &client);
  ASSERT_EQ(client.right, ScaleForDpi(kDialogPanelSize, kDpi));

  SendMessageW(form->CmdReset(0), BM_CLICK, 0, 0);  // enter a new pattern
  ASSERT_TRUE(form->ResetMode());
  auto at = [&](int dot, int dx96, int dy96) {
    const DotLayout& d = PatternGrid::Grid.DialogDots[static_cast<std::size_t>(dot)];
    return MAKELPARAM(ScaleForDpi(d.CenterX + dx96, kDpi), ScaleForDpi(d.CenterY + dy96, kDpi));
  };
  // Between dots 1 and 2 (in the design gap past the right edge of dot 1) nothing is hit.
  const DotLayout& first = PatternGrid::Grid.DialogDots[1];
  SendMessageW(picture, WM_LBUTTONDOWN, MK_LBUTTON,
               MAKELPARAM(ScaleForDpi(first.Left + first.Size + 2, kDpi), ScaleForDpi(first.CenterY, kDpi)));
  EXPECT_FALSE(form->IsDrawing());
  SendMessageW(picture, WM_LBUTTONUP, 0, 0);

  // 1, 5, 9, 6 through points near the dots' edges (design offsets scaled).
  const struct { int dot, dx, dy; } path[] = {{1, -16, 0}, {5, 0, 16}, {9, 16, -16}, {6, 0, 0}};
  SendMessageW(picture, WM_LBUTTONDOWN, MK_LBUTTON, at(path[0].dot, path[0].dx, path[0].dy));
  for (std::size_t i = 1; i < std::size(path); ++i) {
    SendMessageW(picture, WM_MOUSEMOVE, MK_LBUTTON, at(path[i].dot, path[i].dx, path[i].dy));
  }
  EXPECT_EQ(std::vector<int32_t>(form->NewPattern().begin() + 1, form->NewPattern().begin() + 5),
            (std::vector<int32_t>{1, 5, 9, 6}));
  // The line from dot 5 to dot 9 runs through the scaled picture's pixels between them.
  const DotLayout& a = PatternGrid::Grid.DialogDots[5];
  const DotLayout& b = PatternGrid::Grid.DialogDots[9];
  const int mx = ScaleForDpi((a.CenterX + b.CenterX) / 2, kDpi), my = ScaleForDpi((a.CenterY + b.CenterY) / 2, kDpi);
  EXPECT_EQ(form->PicReset()->Pixels()[my * form->PicReset()->Width() + mx] & 0xFFFFFF, 0x003FFFu);

  SendMessageW(picture, WM_LBUTTONUP, 0, at(6, 0, 0));
  EXPECT_EQ(std::vector<int32_t>(Config.Pattern.begin() + 1, Config.Pattern.begin() + 6),
            (std::vector<int32_t>{1, 5, 9, 6, 0}))
      << "the pattern drawn at 144 DPI is stored";
  // Taken once the drag is over: showing the dialog may move the pointer over the picture.
  SaveDialogPicture(form->hwnd(), L"settings_pattern_drawn_at_144dpi.png");
  form->Unload();
}
