/*
 * Builds and runs the maintenance tool's main window, which has three push buttons: repair, enable
 * the safe-mode startup lock, and disable it. Create picks a DPI and a centred frame before the
 * window exists, sets the exact client size afterward, then calls Form_Load. Form_Load sets the
 * icons, makes the buttons and calls Layout, which places them and sets their font. HandleMessage
 * maps the button clicks to Cmd_Click, reapplies the layout on a DPI change, and ends the message
 * loop when the window is destroyed.
 */
#include "tool/FrmMain.h"

#include "tool/ToolActions.h"

#include "core/rules/DpiScale.h"

namespace {

const wchar_t* const kCaption = L"Ovix PC Lock Tools";
const wchar_t* const kCmdCaptions[3] = {L"修复故障", L"启用在安全模式下开机锁定", L"禁用在安全模式下开机锁定"};

// Client area and button placement, in pixels.
constexpr int kClientWidth = 300;
constexpr int kMargin = 20;
constexpr int kButtonHeight = 36;
constexpr int kButtonGap = 12;
// Evaluates to 2 * 20 + 3 * 36 + 2 * 12 = 172 pixels: three buttons with two gaps between them and
// a margin above and below.
constexpr int kClientHeight = 2 * kMargin + 3 * kButtonHeight + 2 * kButtonGap;

}  // namespace

std::unique_ptr<FrmMain> FrmMain::Create(int showCommand) {
  std::unique_ptr<FrmMain> form(new FrmMain());
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // The DPI is chosen before creation, so the frame below is sized and centred for the monitor the
  // dialog will appear on.
  form->layout_.SetDpi(DpiForNewDialog(kClientWidth, kClientHeight, style, 0));
  const RECT frame = CentredDialogRect(form->layout_, kClientWidth, kClientHeight, style, 0);
  if (!form->CreateWindowOf(kClassName, 0, style, kCaption, frame.left, frame.top, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, nullptr, nullptr,
                            reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1))) {
    return nullptr;
  }
  // The client area is set again after creation, so it is exactly 300 by 172 scaled pixels
  // whatever the frame's borders came to.
  form->layout_.SizeClient(form->hwnd(), kClientWidth, kClientHeight);
  form->Form_Load();
  ShowWindow(form->hwnd(), showCommand);
  UpdateWindow(form->hwnd());
  return form;
}

void FrmMain::Form_Load() {
  bigIcon_.reset(LoadAppIcon(GetSystemMetrics(SM_CXICON)));
  smallIcon_.reset(LoadAppIcon(GetSystemMetrics(SM_CXSMICON)));
  if (bigIcon_) SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
  if (smallIcon_) SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));

  for (int i = 0; i < 3; ++i) {
    Cmd_[i] = CreateWindowExW(0, L"BUTTON", kCmdCaptions[i], WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
                              0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCmdFirstId + i)),
                              GetModuleHandleW(nullptr), nullptr);
  }
  Layout();
  SetFocus(Cmd_[0]);
}

void FrmMain::Layout() {
  // Chinese captions read poorly at the usual 12-pixel dialog size: 15 pixels at 96 DPI.
  LOGFONTW lf{};
  // A negative height asks for the character height rather than the cell height, scaled from the
  // size at 96 DPI to the layout's DPI.
  lf.lfHeight = FontHeightForDpi(-15, layout_.Dpi());
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  wcscpy(lf.lfFaceName, L"Microsoft YaHei");
  UniqueFont font(CreateFontIndirectW(&lf));
  // If the font cannot be made, the dialog font for this DPI is used instead, so the buttons
  // always get a font.
  const HFONT use = font ? font.get() : DialogFont(layout_.Dpi());
  for (int i = 0; i < 3; ++i) {
    // Tops are 20, 68 and 116 pixels; the last button ends at 152, leaving the 20-pixel bottom
    // margin, and each button is 260 pixels wide.
    const int top = kMargin + i * (kButtonHeight + kButtonGap);
    layout_.Place(Cmd_[i], kMargin, top, kClientWidth - 2 * kMargin, kButtonHeight, use);
  }
  // The buttons use the new font now; the old one can go.
  font_ = std::move(font);
}

void FrmMain::Cmd_Click(int index) {
  // Indexes 0, 1 and 2 match the button order in kCmdCaptions; any other index does nothing.
  switch (index) {
    case 0:
      FixRestrictions(hwnd_);
      break;
    case 1:
      SetSafeModeLock(true, hwnd_);
      break;
    case 2:
      SetSafeModeLock(false, hwnd_);
      break;
    default:
      break;
  }
}

LRESULT FrmMain::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Only a click on one of the three buttons is handled here; every other command goes on to
      // the base window.
      if (HIWORD(wParam) == BN_CLICKED && id >= kCmdFirstId && id < kCmdFirstId + 3) {
        Cmd_Click(id - kCmdFirstId);
        return 0;
      }
      break;
    }
    case WM_DPICHANGED:
      // The window is resized for the new DPI, and Layout then rebuilds the font at that DPI.
      layout_.SetDpi(FollowDpiChange(hwnd_, wParam, lParam, kClientWidth, kClientHeight));
      Layout();
      return 0;
    case WM_DESTROY:
      // Closing this window ends the tool's message loop.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return BaseWindow::HandleMessage(msg, wParam, lParam);
}
