/*
 * Settings dialog with four tab pages: the unlock pattern with its grid size and backup, the
 * option lists and alert text, the background picture and its effect, and advanced tools. Create
 * builds the window, BuildControls makes the controls at zero size, Layout places them in design
 * pixels scaled by layout_, and Form_Load fills them from Config and draws both pictures. Each
 * list change writes straight into Config, and Unload saves the file and frees the drawing
 * objects. RunModal disables the thread's other windows and pumps messages until the dialog is
 * gone.
 */
#include "settings/FrmConfig.h"

#include <commctrl.h>
#include <shellapi.h>

#include "core/DialogLayout.h"
#include "core/DialogPicture.h"
#include "core/FocusRing.h"
#include "core/ProgramQuit.h"
#include "core/ConfigFile.h"
#include "core/ImageCache.h"
#include "core/rules/LockState.h"
#include "core/rules/TextRules.h"
#include "core/ModDraw.h"
#include "settings/ConfigActions.h"
#include "settings/rules/PatternReset.h"
#include "core/PatternHash.h"

namespace {

constexpr const wchar_t* kCaption = L"Ovix电脑锁 - 设置";
constexpr const wchar_t* kTabCaptions[FrmConfig::kTabCount] = {L"重设解锁模式", L"常规选项", L"背景图片", L"高级选项"};
// Each caption's index is its button's offset from kIdCmdReset and the case that CmdReset_Click
// runs for it.
constexpr const wchar_t* kCmdResetCaptions[FrmConfig::kCmdResetCount] = {L"重设解锁模式",
                                                                         L"默认图片",
                                                                         L"指定图片",
                                                                         L"备份解锁模式",
                                                                         L"启用在安全模式下开机自动锁定",
                                                                         L"禁用在安全模式下开机自动锁定",
                                                                         L"修复程序非正常关闭故障",
                                                                         L"电源管理"};
// Indexed by the note() calls that put each text on page 4 above its buttons: 0 above 4 and 5, 1
// above 6, 2 above 7.
constexpr const wchar_t* kAdvancedNotes[3] = {
    L"启用在安全模式下开机自动锁定功能，将使计算机提升到最高安全级别。注意：在开启安全软件的情况下，"
    L"该设置将有可能导致一个安全威胁警告框，请允许或忽略该安全警告，否则该设置将无法生效。",
    L"修复由于非正常关闭所引发的程序故障，比如，无法使用'进程管理器'，或无法显示‘Windows桌面’和‘任务栏’等。",
    L"更改电源管理选项来配合Ovix电脑锁的使用，由于系统自带的‘休眠’和‘关闭显示器选项’与Ovix电脑锁部分功能重叠，"
    L"你可以通过电源管理来关闭系统自带功能，从而为你带来更流畅的使用体验！"};
constexpr const wchar_t* kSwitchUserNote =
    L"注意：没有管理员权限，锁定时不能禁用“切换用户”。";

// Page 2, top to bottom: label and list.
struct OptionRow {
  const wchar_t* Label;
  OptionList List;
};
// This order gives both the creation order and the top-to-bottom rows, 36 design pixels apart;
// optionLabels_ holds one more slot after these for the alert text label.
constexpr OptionRow kOptionRows[] = {
    {L"开机自动锁定： ", OptionList::AutoStartLock},          {L"电脑闲置后自动锁定：", OptionList::AutoLock},
    {L"电脑闲置后自动关闭显示器：", OptionList::Monitor},     {L"自动隐藏解锁小窗口：", OptionList::AutoHide},
    {L"锁定时自动断开网络连接：", OptionList::Disconnection}, {L"报警当解锁出错次数超过指定次数：", OptionList::Alert},
    {L"解锁出错报警模式：", OptionList::AlertMode},           {L"锁定键盘：", OptionList::LockKeyboard},
};

// The order in which opening sets the lists.
constexpr OptionList kOpeningOrder[] = {
    OptionList::AutoStartLock, OptionList::AutoLock,     OptionList::AutoHide, OptionList::Monitor,
    OptionList::Alert,         OptionList::AlertMode,    OptionList::Grid,     OptionList::Effect,
    OptionList::Disconnection, OptionList::LockKeyboard,
};

// Control ids.
constexpr int kIdCmdReset = 100;  // + index
// A combo's id is 200 plus its OptionList value, and OnCommand subtracts 200 to get the list back.
constexpr int kIdComb = 200;      // + OptionList
constexpr int kIdTxtAlertWord = 300;
constexpr int kIdTab = 400;
constexpr int kIdPicReset = 500;
constexpr int kIdPicBakImage = 501;

// Layout in pixels.
constexpr int kClientWidth = 440;
constexpr int kClientHeight = 512;
// Design pixels at kDesignDpi, scaled by layout_ to the dialog's DPI; the tab's bottom edge is at
// 460.
constexpr int kTabLeft = 8, kTabTop = 8, kTabWidth = 424, kTabHeight = 452;
constexpr int kButtonHeight = 26;

constexpr Gdiplus::ARGB kWhite = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kPatternBlue = 0xFF003FFF;
constexpr int kRingImageSize = 37;

// A function-local static, so it exists on first use; while the runner is empty, RunShell falls
// back to ShellExecuteW.
FrmConfig::ShellRunner& CurrentShellRunner() {
  static FrmConfig::ShellRunner runner;
  return runner;
}

void RunShell(const std::wstring& file, const std::wstring& parameters) {
  if (CurrentShellRunner()) {
    CurrentShellRunner()(file, parameters);
    return;
  }
  // Not waited for; the result is not examined.
  ShellExecuteW(nullptr, L"open", file.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

// The pages: plain child windows that hand their controls' notifications to the dialog.
LRESULT CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
      // Controls are children of a page, so their notifications reach the page first; forwarding
      // them is what lets OnCommand see them.
      return SendMessageW(GetParent(hwnd), msg, wParam, lParam);
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

const wchar_t* PageClass() {
  // The static initializer registers the class on the first call only; later calls return the
  // stored name.
  static const wchar_t* name = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PageProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"PadlumeConfigPage";
    RegisterClassExW(&wc);
    return L"PadlumeConfigPage";
  }();
  return name;
}

// Controls are made where Layout() places them.
HWND MakeControl(const wchar_t* cls, const wchar_t* text, DWORD style, HWND parent, int id = 0, DWORD exStyle = 0) {
  // Made with zero size at (0, 0); nothing is visible until Layout places it.
  return CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

HWND MakeFrame(HWND page, const wchar_t* caption) { return MakeControl(L"BUTTON", caption, BS_GROUPBOX, page); }

HWND MakeLabel(HWND page, const wchar_t* text, DWORD style = SS_LEFT) {
  return MakeControl(L"STATIC", text, style, page);
}

HWND MakeCombo(HWND page, OptionList list) {
  HWND combo =
      MakeControl(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, page, kIdComb + static_cast<int>(list));
  // Items go in OptionItems order, so a selection index is the item's position in that list.
  for (const std::wstring& item : OptionItems(list)) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  return combo;
}

std::wstring TextOf(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  // One more character for the terminator GetWindowTextW writes; the string is then cut to the
  // count it copied, and is empty on 0 or failure.
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

// The thread's visible, enabled top-level windows other than the dialog.
struct EnabledWindows {
  HWND Dialog;
  std::vector<HWND> Windows;
};

BOOL CALLBACK CollectEnabledWindow(HWND w, LPARAM p) {
  auto* found = reinterpret_cast<EnabledWindows*>(p);
  if (w != found->Dialog && IsWindowVisible(w) && IsWindowEnabled(w)) found->Windows.push_back(w);
  return TRUE;
}

}  // namespace

FrmConfig::ShellRunner FrmConfig::SetShellRunner(ShellRunner runner) {
  return std::exchange(CurrentShellRunner(), std::move(runner));
}

// ---------------------------------------------------------------------------
// Loading and unloading

std::unique_ptr<FrmConfig> FrmConfig::Create() {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  // The tab and standard control classes must be registered before BuildControls makes the tab
  // control.
  InitCommonControlsEx(&icc);

  std::unique_ptr<FrmConfig> form(new FrmConfig());
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_CONTROLPARENT;
  // The DPI is set first so that CentredDialogRect sizes and centres the window for it.
  form->layout_.SetDpi(DpiForNewDialog(kClientWidth, kClientHeight, style, exStyle));
  const RECT r = CentredDialogRect(form->layout_, kClientWidth, kClientHeight, style, exStyle);
  if (!form->CreateWindowOf(L"PadlumeFrmConfig", exStyle, style, kCaption, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, nullptr, nullptr, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1))) {
    return nullptr;
  }
  // Fixes the client area at 440 by 512 design pixels, scaled to the chosen DPI, after the window
  // exists.
  form->layout_.SizeClient(form->hwnd(), kClientWidth, kClientHeight);
  SendMessageW(form->hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(SharedAppIcon(32)));
  SendMessageW(form->hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(SharedAppIcon(16)));
  // On failure the unique_ptr deletes the form, and the destructor runs Unload on the half-built
  // window.
  if (!form->BuildControls()) return nullptr;
  form->Form_Load();
  return form;
}

// Unload's own guard makes this do nothing when the dialog was already unloaded.
FrmConfig::~FrmConfig() { Unload(); }

bool FrmConfig::BuildControls() {
  HWND form = hwnd_;
  tab_ = MakeControl(WC_TABCONTROLW, L"", WS_CLIPSIBLINGS | WS_TABSTOP, form, kIdTab);
  if (!tab_) return false;
  for (int i = 0; i < kTabCount; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(kTabCaptions[i]);
    SendMessageW(tab_, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  // The pages lie over the tab strip's display area, all at the same place.
  for (int i = 0; i < kTabCount; ++i) {
    // All four pages share one place over the tab's display area; only the first starts visible.
    pages_[static_cast<std::size_t>(i)] =
        CreateWindowExW(WS_EX_CONTROLPARENT, PageClass(), L"", WS_CHILD | WS_CLIPSIBLINGS | (i == 0 ? WS_VISIBLE : 0),
                        0, 0, 0, 0, form, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!pages_[static_cast<std::size_t>(i)]) return false;
    SetWindowPos(pages_[static_cast<std::size_t>(i)], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  auto button = [&](HWND page, int index) {
    cmdReset_[static_cast<std::size_t>(index)] =
        MakeControl(L"BUTTON", kCmdResetCaptions[index], BS_PUSHBUTTON | WS_TABSTOP, page, kIdCmdReset + index);
  };
  auto combo = [&](HWND page, OptionList list) { combos_[static_cast<int>(list)] = MakeCombo(page, list); };
  // The pictures are drawn at the dialog's DPI; the hit test works in the
  // 320-pixel design panel.
  auto design = [this](int pixels) { return layout_.ToDesign(pixels); };

  // Page 1: the pattern.
  frames_[0] = MakeFrame(pages_[0], L" 解锁模式: ");
  picReset_ = PictureBox::Create(pages_[0], kIdPicReset, 0, 0, kPatternSize, kPatternSize);
  if (!picReset_) return false;
  // Mouse positions arrive in dialog pixels and reach the handlers in design pixels through
  // design().
  picReset_->MouseDown = [this, design](int x, int y) { PicReset_MouseDown(design(x), design(y)); };
  picReset_->MouseMove = [this, design](int x, int y) { PicReset_MouseMove(design(x), design(y)); };
  picReset_->MouseUp = [this, design](int x, int y) { PicReset_MouseUp(design(x), design(y)); };
  // In reset mode the picture takes the pattern's keys; Enter and Esc stay the
  // dialog's but while a pattern from the keys is drawn.
  picReset_->TakeKeys(
      [this](UINT vk) {
        // Example: Enter in reset mode while no pattern is being drawn from the keys returns
        // false, so the dialog gets it and presses the default OK button.
        return resetMode_ && IsPatternKey(vk) && ((vk != VK_RETURN && vk != VK_ESCAPE) || drawingByKeys_);
      },
      [this](UINT vk, bool repeat) { PicReset_KeyDown(vk, repeat); }, [this](bool focused) { PicReset_Focus(focused); });
  combo(pages_[0], OptionList::Grid);
  button(pages_[0], 0);
  button(pages_[0], 3);

  // Page 2: the options.
  frames_[1] = MakeFrame(pages_[1], L" 选项: ");
  for (std::size_t i = 0; i < std::size(kOptionRows); ++i) {
    optionLabels_[i] = MakeLabel(pages_[1], kOptionRows[i].Label);
    combo(pages_[1], kOptionRows[i].List);
  }
  optionLabels_[std::size(kOptionRows)] = MakeLabel(pages_[1], L"警示语：");
  txtAlertWord_ = MakeControl(L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, pages_[1], kIdTxtAlertWord, WS_EX_CLIENTEDGE);

  // Page 3: the background picture.
  frames_[2] = MakeFrame(pages_[2], L" 背景图片: ");
  picBakImage_ = PictureBox::Create(pages_[2], kIdPicBakImage, 0, 0, kPreviewWidth, kPreviewHeight);
  if (!picBakImage_) return false;
  button(pages_[2], 1);
  button(pages_[2], 2);
  combo(pages_[2], OptionList::Effect);

  // Page 4: advanced.
  frames_[3] = MakeFrame(pages_[3], L" 高级选项: ");
  // Each explanation before its buttons.
  auto note = [&](int i) {
    notes_[static_cast<std::size_t>(i)] = MakeLabel(pages_[3], kAdvancedNotes[i], SS_LEFT | SS_NOPREFIX);
  };
  note(0);
  button(pages_[3], 4);
  button(pages_[3], 5);
  note(1);
  button(pages_[3], 6);
  note(2);
  button(pages_[3], 7);
  // Asked once while building; the note is not added or removed later.
  if (!FastUserSwitchingCanBeHidden()) {
    switchUserNote_ = MakeLabel(pages_[3], kSwitchUserNote, SS_LEFT | SS_NOPREFIX);
  }

  // IDOK as the id lets IsDialogMessageW turn Enter into this button's click.
  cmdConfig_ = MakeControl(L"BUTTON", L"确定", BS_DEFPUSHBUTTON | WS_TABSTOP, form, IDOK);
  // Frames, labels and notes are not checked; the buttons, lists, OK button and edit box must all
  // exist.
  for (HWND c : cmdReset_) {
    if (!c) return false;
  }
  for (HWND c : combos_) {
    if (!c) return false;
  }
  if (!cmdConfig_ || !txtAlertWord_) return false;
  Layout();
  return true;
}

void FrmConfig::Layout() {
  const DialogLayout& l = layout_;
  l.Place(tab_, kTabLeft, kTabTop, kTabWidth, kTabHeight);
  // The pages cover the tab strip's display area (which depends on the font
  // of the tabs); their contents are laid out in design pixels of that area.
  RECT area = l.ScaledRect(kTabLeft, kTabTop, kTabWidth, kTabHeight);
  // FALSE turns the tab's window rectangle into its display area, below the tab strip.
  SendMessageW(tab_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  for (HWND page : pages_) {
    SetWindowPos(page, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Page size in design pixels; int64_t keeps the multiply from overflowing. Example: with Dpi()
  // twice kDesignDpi, a 600-pixel-wide area gives pw 300.
  const int pw = static_cast<int>(static_cast<int64_t>(area.right - area.left) * kDesignDpi / l.Dpi());
  const int ph = static_cast<int>(static_cast<int64_t>(area.bottom - area.top) * kDesignDpi / l.Dpi());
  const int frameW = pw - 16;
  auto button = [&](int index, int x, int y, int w) {
    l.Place(cmdReset_[static_cast<std::size_t>(index)], x, y, w, kButtonHeight);
  };
  // A combo box's height includes its dropped list.
  auto combo = [&](OptionList list, int x, int y, int w) { l.Place(Comb(list), x, y, w, 320); };
  // The picture boxes have a one-pixel border around the picture.
  auto picture = [&](PictureBox& box, int x, int y, int w, int h) {
    const RECT r = l.ScaledRect(x, y, w, h);
    box.Place(r.left, r.top, l.Scale(w), l.Scale(h));
  };

  // Page 1: the pattern.
  {
    // Centres the picture together with its two border pixels in the page width.
    const int picX = (pw - (kPatternSize + 2)) / 2;
    l.Place(frames_[0], 8, 4, frameW, kPatternSize + 2 + 36);
    picture(*picReset_, picX, 26, kPatternSize, kPatternSize);
    // Frame top 4 plus its height kPatternSize + 38, then a 12-pixel gap.
    const int rowY = 4 + kPatternSize + 2 + 36 + 12;
    // The list sits 2 pixels lower than the buttons, which follow it at 4-pixel gaps after its 130
    // and their 92 widths.
    combo(OptionList::Grid, picX, rowY + 2, 130);
    button(0, picX + 134, rowY, 92);
    button(3, picX + 230, rowY, 92);
  }

  // Page 2: the options.
  {
    l.Place(frames_[1], 8, 4, frameW, ph - 12);
    // Lists start at x 256 and stop 6 pixels inside the frame, so comboW is frameW minus 262.
    const int labelX = 22, comboX = 256, comboW = frameW - comboX - 6;
    // Eight rows from 32 by 36 leave y at 320, so the alert label lands at 326 and the edit box at
    // 348, reaching the lists' right edge.
    int y = 32;
    for (std::size_t i = 0; i < std::size(kOptionRows); ++i) {
      l.PlaceLabel(optionLabels_[i], labelX, y + 4, comboX - labelX - 4, 18);
      combo(kOptionRows[i].List, comboX, y, comboW);
      y += 36;
    }
    l.PlaceLabel(optionLabels_[std::size(kOptionRows)], labelX, y + 6, 200, 18);
    l.Place(txtAlertWord_, labelX, y + 28, comboX + comboW - labelX, 24);
  }

  // Page 3: the background picture.
  {
    const int picX = (pw - (kPreviewWidth + 2)) / 2;
    l.Place(frames_[2], 8, 4, frameW, kPreviewHeight + 2 + 36);
    picture(*picBakImage_, picX, 26, kPreviewWidth, kPreviewHeight);
    const int rowY = 4 + kPreviewHeight + 2 + 36 + 12;
    button(1, picX, rowY, 92);
    button(2, picX + 98, rowY, 92);
    combo(OptionList::Effect, picX + 196, rowY + 2, 126);
  }

  // Page 4: advanced; each note as tall as its text needs at this DPI.
  {
    l.Place(frames_[3], 8, 4, frameW, ph - 12);
    const int x = 22, w = frameW - 28;
    int y = 28;
    auto note = [&](int i) {
      // The height comes from wrapping the text at width w at the current DPI, so a taller note
      // pushes the buttons below it down.
      const int h = l.WrappedTextHeight(kAdvancedNotes[i], w) + 2;
      l.Place(notes_[static_cast<std::size_t>(i)], x, y, w, h);
      y += h + 6;
    };
    note(0);
    button(4, x, y, w);
    y += kButtonHeight + 6;
    button(5, x, y, w);
    // An 18-pixel gap separates each note-and-buttons group from the next.
    y += kButtonHeight + 18;
    note(1);
    button(6, x, y, w);
    y += kButtonHeight + 18;
    note(2);
    button(7, x, y, w);
    if (switchUserNote_) {
      y += kButtonHeight + 8;
      l.Place(switchUserNote_, x, y, w, l.WrappedTextHeight(kSwitchUserNote, w) + 2);
    }
  }

  // Right-aligned: x = 440 - 8 - 96 = 336 and y = 8 + 452 + 12 = 472, so its 30-pixel height ends
  // at 502 inside the 512-pixel client.
  l.Place(cmdConfig_, kClientWidth - 8 - 96, kTabTop + kTabHeight + 12, 96, 30);
}

void FrmConfig::FollowDpi(uint32_t dpi) {
  layout_.SetDpi(dpi);
  // The pictures are made again at their new size: drawn again on new drawing objects.
  ReleaseGDI();
  Layout();
  CreateGDI();
  DrawPreview();
  // Redraws the pattern in the mode currently active.
  if (resetMode_) {
    ResetPatternAction();
  } else {
    ResetPatternNormal();
  }
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void FrmConfig::Form_Load() {
  // IniConfigData runs before CreateGDI, so any DrawGrid or DrawPreview reached from its list
  // handlers finds no Graphics and returns; both pictures are drawn after it.
  IniConfigData();
  CreateGDI();
  DrawPreview();
  ResetPatternNormal();
}

void FrmConfig::Unload() {
  // The flag stops a second unload, as from the destructor after a close.
  if (!hwnd_ || unloading_) return;
  unloading_ = true;
  Form_Unload();
  // Re-enabled before the dialog goes, so that activation returns to them.
  for (HWND w : disabledByModal_) EnableWindow(w, TRUE);
  disabledByModal_.clear();
  Destroy();
}

void FrmConfig::Form_Unload() {
  // The configuration is saved on every unload: by OK, by the close box and by the destructor.
  SaveConfig(Paths::ConfigFilePath, ConfigSave::ByUser);
  // The drawn pattern is wiped before its storage is released.
  WipePattern(drawnPattern_);
  drawnPattern_.clear();
  ClearNewPattern();
  ReleaseGDI();
  // The preview's picture is at screen size: unlocked, it is not kept (a lock makes it again).
  if (!LockState.IsLocked && !LockState.LockTransition) ReleaseImageSlot(kSlotBackground);
}

void FrmConfig::RunModal(FrmConfig& form) {
  const HWND hwnd = form.hwnd();
  EnabledWindows found{hwnd, {}};
  // Collects the thread's visible, enabled top-level windows other than the dialog, which are then
  // disabled so the dialog acts modal.
  EnumThreadWindows(GetCurrentThreadId(), CollectEnabledWindow, reinterpret_cast<LPARAM>(&found));
  // A local copy, since the form may be destroyed inside the loop.
  const std::vector<HWND> disabled = found.Windows;
  for (HWND w : disabled) EnableWindow(w, FALSE);
  // The form may be unloaded inside the loop (it then enables them again): not touched after this.
  form.disabledByModal_ = disabled;

  MSG msg;
  // Runs until the dialog window is destroyed, by Unload or otherwise.
  while (IsWindow(hwnd)) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW returns 0 on WM_QUIT; only the program's own quit ends the loop, and it is
    // posted again so the outer loop stops too.
    if (got == 0) {
      if (!ProgramQuitPosted()) continue;             // a quit posted by another program
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the outer loop
      break;
    }
    if (got < 0) break;
    // Gives the dialog Tab navigation and the default button on Enter.
    if (IsDialogMessageW(hwnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The dialog may have gone without its unload (the thread's loop ended).
  for (HWND w : disabled) {
    // Skips windows destroyed meanwhile; enabling one that Unload already enabled changes nothing.
    if (IsWindow(w)) EnableWindow(w, TRUE);
  }
}

LRESULT FrmConfig::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      // Only the tab control's selection change is acted on; other notifications are dropped.
      if (hdr && hdr->hwndFrom == tab_ && hdr->code == TCN_SELCHANGE) TabSConfig_Click();
      return 0;
    }
    case WM_CLOSE:
      Unload();
      return 0;
    case WM_DPICHANGED:
      // FollowDpi lays the dialog out and redraws it for the DPI that FollowDpiChange hands back.
      FollowDpi(FollowDpiChange(hwnd_, wParam, lParam, kClientWidth, kClientHeight));
      return 0;
  }
  return BaseWindow::HandleMessage(msg, wParam, lParam);
}

void FrmConfig::OnCommand(int id, int code, HWND) {
  if (id == IDOK && code == BN_CLICKED) {
    CmdConfig_Click();
  } else if (id >= kIdCmdReset && id < kIdCmdReset + kCmdResetCount && code == BN_CLICKED) {
    // The button index is the id minus 100, from 0 to kCmdResetCount - 1.
    CmdReset_Click(id - kIdCmdReset);
  } else if (id >= kIdComb && id < kIdComb + static_cast<int>(combos_.size()) && code == CBN_SELCHANGE) {
    Comb_Click(static_cast<OptionList>(id - kIdComb));
  } else if (id == kIdTxtAlertWord && code == EN_CHANGE) {
    TxtAlertWord_Change();
  }
}

// ---------------------------------------------------------------------------
// Options

int32_t FrmConfig::ExchangeConfigData(int32_t value, bool secondsToIndex) const {
  return ::ExchangeConfigData(value, secondsToIndex);
}

void FrmConfig::IniConfigData() {
  // Any pending new pattern is discarded before the lists are filled.
  ClearNewPattern();
  // Setting a list fires its handler, as a user's choice would: every field
  // is written back in its normal form and the Run value is checked once.
  for (OptionList list : kOpeningOrder) {
    // A negative index leaves the list without a selection, and its handler is not run.
    const int index = OptionIndexFromConfig(Config, list);
    SendMessageW(Comb(list), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the handler is called here directly.
    if (index >= 0) Comb_Click(list);
  }
  // WM_SETTEXT sends EN_CHANGE, which stores the text.
  SetWindowTextW(txtAlertWord_, AlertWordForDisplay(Config).c_str());
}

void FrmConfig::Comb_Click(OptionList list) {
  const int index = static_cast<int>(SendMessageW(Comb(list), CB_GETCURSEL, 0, 0));
  if (list == OptionList::Grid) {
    // An unchanged grid choice keeps the current pattern; a new one stores the size, resets the
    // grid, drops any new pattern and redraws.
    if (!GridChoiceChanges(Config, index)) return;
    StoreOptionIndex(Config, list, index);
    ResetPatternGrid(hwnd_);
    ClearNewPattern();
    ResetPatternNormal();
    return;
  }
  // The other lists are stored through StoreOptionIndex, which is given SetStartupLock to call
  // when it writes the Run value.
  StoreOptionIndex(Config, list, index, [](bool enable) { return SetStartupLock(enable); });
}

// Each edit stores the text, and the alert shown on screen takes the value StoreAlertWord returns.
void FrmConfig::TxtAlertWord_Change() { ScreenValues::AlertText = StoreAlertWord(Config, TextOf(txtAlertWord_)); }

void FrmConfig::TabSConfig_Click() {
  const int selected = static_cast<int>(SendMessageW(tab_, TCM_GETCURSEL, 0, 0));
  if (selected < 0) return;
  wchar_t caption[64] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = caption;
  item.cchTextMax = 64;
  // The page is found by matching the selected tab's caption, read into a 64-character buffer,
  // against kTabCaptions.
  SendMessageW(tab_, TCM_GETITEMW, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(&item));
  for (int i = 0; i < kTabCount; ++i) {
    if (std::wstring(caption) == kTabCaptions[i]) {
      HWND front = pages_[static_cast<std::size_t>(i)];
      // The chosen page is shown on top first, then every other page is hidden.
      SetWindowPos(front, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      for (HWND page : pages_) {
        if (page != front) ShowWindow(page, SW_HIDE);
      }
      return;
    }
  }
}

int FrmConfig::FrontPage() const {
  for (int i = 0; i < kTabCount; ++i) {
    // Returns the 1-based number of the first visible page, or 0 when none is visible.
    if (GetWindowLongW(pages_[static_cast<std::size_t>(i)], GWL_STYLE) & WS_VISIBLE) return i + 1;
  }
  return 0;
}

void FrmConfig::CmdConfig_Click() { Unload(); }

void FrmConfig::CmdReset_Click(int index) {
  switch (index) {
    case 0:  // new pattern
      // Reset mode makes the picture take the pattern keys and draw a focus ring; any earlier new
      // pattern is cleared before ResetPattern.
      resetMode_ = true;
      isDrawing_ = false;
      ClearNewPattern();
      ResetPattern();
      break;
    case 1:  // built-in background
      ReleaseImageSlot(kSlotBackground);
      // A blank-filled field of the fixed length selects the built-in picture; the slot is
      // released and then loaded again from the new setting.
      Config.BackgroundImage = std::wstring(kBackgroundImageLength, L' ');
      ReloadBackground(kSlotBackground);
      DrawPreview();
      break;
    case 2:  // background from a file
      // Only a chosen file reloads the preview; a cancelled dialog leaves the old picture.
      if (ChooseBackgroundImage(hwnd_) == 1) {
        ReleaseImageSlot(kSlotBackground);
        ReloadBackground(kSlotBackground);
        DrawPreview();
      }
      break;
    case 3:  // backup picture
      // Ends reset mode and redraws normally before BackupPattern runs.
      if (resetMode_) {
        resetMode_ = false;
        isDrawing_ = false;
        ResetPatternNormal();
      }
      BackupPattern();
      break;
    case 4:
      StartTool(L"/Enable");
      break;
    case 5:
      StartTool(L"/Disable");
      break;
    case 6:
      StartTool(L"/Fix");
      break;
    case 7:
      RunShell(L"rundll32.exe", L"shell32.dll,Control_RunDLL   Powercfg.cpl");
      break;
  }
}

void FrmConfig::StartTool(const wchar_t* argument) {
  const std::wstring tool = Paths::AppPath + L"PadlumeTool.exe";
  // A missing tool only gets a message; nothing is started.
  if (!FileExists(tool)) {
    ShowMessage(hwnd_, L"文件丢失：'" + tool + L"'。 请重新安装Ovix电脑锁来修复该文件", kAppTitle,
                MB_OK | MB_ICONINFORMATION);
    return;
  }
  RunShell(tool, argument);
}

// ---------------------------------------------------------------------------
// Drawing

void FrmConfig::CreateGDI() {
  // Releasing first lets this be called again without keeping the old objects.
  ReleaseGDI();
  if (picReset_ && picReset_->Surface()) {
    ConfigPatternGraphics.reset(Gdiplus::Graphics::FromImage(picReset_->Surface()));
    // A Graphics that fails to build is dropped, and DrawGrid and DrawPreview then return without
    // drawing.
    if (ConfigPatternGraphics && ConfigPatternGraphics->GetLastStatus() == Gdiplus::Ok) {
      ConfigPatternGraphics->SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
      ConfigPatternGraphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
      // Drawn in design pixels, scaled to the dialog's DPI.
      ConfigPatternGraphics->ScaleTransform(DrawingScale(), DrawingScale());
    } else {
      ConfigPatternGraphics.reset();
    }
  }
  if (picBakImage_ && picBakImage_->Surface()) {
    ConfigPreviewGraphics.reset(Gdiplus::Graphics::FromImage(picBakImage_->Surface()));
    if (ConfigPreviewGraphics && ConfigPreviewGraphics->GetLastStatus() == Gdiplus::Ok) {
      ConfigPreviewGraphics->SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
      ConfigPreviewGraphics->ScaleTransform(DrawingScale(), DrawingScale());
    } else {
      ConfigPreviewGraphics.reset();
    }
  }
  // 19 design pixels wide and widened by the scale transform; made even when no Graphics exists.
  ConfigPatternPen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(kPatternBlue), 19.0f);
}

float FrmConfig::DrawingScale() const { return static_cast<float>(layout_.Dpi()) / kDesignDpi; }

void FrmConfig::ReleaseGDI() {
  ConfigPatternPen.reset();
  ConfigPatternGraphics.reset();
  ConfigPreviewGraphics.reset();
}

void FrmConfig::DrawPreview() {
  if (!ConfigPreviewGraphics) return;
  ClearGraphics(ConfigPreviewGraphics.get(), kWhite);
  // The background slot may be empty after an unload or a picture change, so it is loaded again
  // here.
  if (!ImageCache.Images[kSlotBackground]) ReloadBackground(kSlotBackground);
  DrawSlotAtDpi(ConfigPreviewGraphics.get(), kSlotBackground, 0, 0, kPreviewWidth, kPreviewHeight, layout_.Dpi());
  // A synchronous flush finishes the drawing before Refresh shows the surface.
  ConfigPreviewGraphics->Flush(Gdiplus::FlushIntentionSync);
  picBakImage_->Refresh();
}

void FrmConfig::DrawGrid(const int32_t* pattern, std::size_t length, bool withPattern) {
  if (!ConfigPatternGraphics) return;
  Gdiplus::Graphics* g = ConfigPatternGraphics.get();
  const int dotCount = PatternGrid::Grid.DotCount();
  const DotLayout* dots = PatternGrid::Grid.DialogDots.data();

  ClearGraphics(g, kWhite);
  // Dots are numbered from 1, so index 0 of DialogDots is not drawn.
  for (int k = 1; k <= dotCount; ++k) {
    DrawSlotAtDpi(g, kSlotSmallBlueRing, dots[k].Left, dots[k].Top, kRingImageSize, kRingImageSize, layout_.Dpi());
  }
  // Lines go down first and the red rings over them, so each ring covers the line ends at its dot.
  if (withPattern && pattern) {
    if (ConfigPatternPen) {
      for (const auto& [from, to] : PatternLines(pattern, length, dotCount)) {
        g->DrawLine(ConfigPatternPen.get(), dots[from].CenterX, dots[from].CenterY, dots[to].CenterX, dots[to].CenterY);
      }
    }
    for (int32_t dot : PatternDots(pattern, length, dotCount)) {
      DrawSlotAtDpi(g, kSlotSmallRedRing, dots[dot].Left, dots[dot].Top, kRingImageSize, kRingImageSize, layout_.Dpi());
    }
  }
  const int32_t focus = keys_.Focus();
  // The focus ring shows only in reset mode and only for a dot number from 1 to dotCount.
  if (resetMode_ && focus >= 1 && focus <= dotCount) {
    DrawFocusRing(g, static_cast<float>(dots[focus].CenterX), static_cast<float>(dots[focus].CenterY),
                  kDialogFocusRingRadius, kDialogFocusRingWidth);
  }
  g->Flush(Gdiplus::FlushIntentionSync);
  picReset_->Refresh();
}
