// FrmAbout: product name and version, a description, and two links (web page, support mail).
#include "session/FrmAbout.h"

#include <shellapi.h>
#include <windowsx.h>

#include "core/DialogLayout.h"
#include "core/rules/ProgramText.h"

namespace {

// The client size is in design pixels at 96 DPI, which layout_ scales to the box's DPI; at 15
// twips per pixel, 443 x 15 = 6645.
constexpr int kClientWidth = 443;   // 6645 twips
constexpr int kClientHeight = 267;  // 4005 twips
constexpr COLORREF kLinkColor = RGB(0, 0, 255);
// The OK button's id is IDOK, so its click goes through the same WM_COMMAND branch as IDCANCEL.
constexpr int kIdLabAbout = 10, kIdLabHome0 = 11, kIdCommand1 = IDOK;

const wchar_t* const kLinkClass = L"PadlumeLinkLabel";

// Design places (pixels at 96 DPI).
constexpr RECT kLabAbout{149, 20, 149 + 280, 20 + 64};
constexpr int kLinkLeft = 150;
// The two tops are 24 pixels apart: 2385 / 15 = 159 and 2745 / 15 = 183.
constexpr int kLinkTops[2] = {159, 183};  // 2385 and 2745 twips
constexpr int kOkWidth = 107, kOkHeight = 25, kOkMargin = 12;
constexpr int kProductIconSize = 128, kSmallIconSize = 16;

// The font is a copy of the dialog font for this DPI with only the underline changed; the caller
// owns it.
HFONT MakeFont(uint32_t dpi, bool underline) {
  LOGFONTW lf{};
  GetObjectW(DialogFont(dpi), sizeof(lf), &lf);
  lf.lfUnderline = underline ? TRUE : FALSE;
  return CreateFontIndirectW(&lf);
}

// A screen DC lets captions be measured before any link has painted; the old font goes back into
// the DC before it is released.
SIZE TextSize(HFONT font, const std::wstring& text) {
  SIZE size{};
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size;
}

}  // namespace

// The DPI is chosen before the window exists, so the frame is sized for it. Fonts must exist
// before Layout, which measures captions with underlinedFont_. The result is null only when the
// window cannot be created.
std::unique_ptr<FrmAbout> FrmAbout::Create(Closed closed) {
  std::unique_ptr<FrmAbout> form(new FrmAbout());
  form->closed_ = std::move(closed);
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  form->layout_.SetDpi(DpiForNewDialog(kClientWidth, kClientHeight, style, exStyle));
  const SIZE frame = form->layout_.WindowSize(kClientWidth, kClientHeight, style, exStyle, DpiWhereDialogsOpen());
  const int width = frame.cx, height = frame.cy;
  // The box is centred on the primary screen; for example, a 1920-pixel-wide screen and a
  // 460-pixel frame give x = 730.
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  if (!form->CreateWindowOf(L"PadlumeFrmAbout", exStyle, style, L"关于Ovix电脑锁", x, y, width, height, nullptr,
                            nullptr, SharedAppIcon(32), GetSysColorBrush(COLOR_BTNFACE))) {
    return nullptr;
  }
  form->layout_.SizeClient(form->hwnd(), kClientWidth, kClientHeight);
  HWND h = form->hwnd();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  SendMessageW(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(SharedAppIcon(16)));
  form->MakePicturesAndFonts();

  // Form_Load: the product text.
  const FileVersion v = GetProgramVersion();
  // Every control is created at zero size; Layout at the end places them all.
  form->labAbout_ =
      CreateWindowExW(0, L"STATIC", AboutText(v.Major, v.Minor, v.Revision).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, 0,
                      0, 0, 0, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdLabAbout)), instance, nullptr);

  WNDCLASSEXW wc{};
  // The class is registered only when it is absent, so a later About box reuses it.
  if (!GetClassInfoExW(instance, kLinkClass, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &FrmAbout::LinkProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
    wc.lpszClassName = kLinkClass;
    RegisterClassExW(&wc);
  }
  const std::wstring captions[2] = {HomeLinkCaption(), SupportLinkCaption()};
  for (int i = 0; i < 2; ++i) {
    // form.get() is passed as the creation parameter; LinkProc stores it at WM_NCCREATE so the
    // link's later messages reach this form.
    form->labHome_[i] =
        CreateWindowExW(0, kLinkClass, captions[i].c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, h,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdLabHome0 + i)), instance, form.get());
  }

  form->command1_ =
      CreateWindowExW(0, L"BUTTON", L"&OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0, h,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdCommand1)), instance, nullptr);
  form->Layout();
  return form;
}

// This runs at creation and again after a DPI change; the resets free the previous icons and
// fonts.
void FrmAbout::MakePicturesAndFonts() {
  const uint32_t dpi = layout_.Dpi();
  productIcon_.reset(LoadAppIcon(layout_.Scale(kProductIconSize)));
  smallIcon_.reset(LoadAppIcon(layout_.Scale(kSmallIconSize)));
  linkFont_.reset(MakeFont(dpi, false));
  underlinedFont_.reset(MakeFont(dpi, true));
}

void FrmAbout::Layout() {
  layout_.PlaceWrappedLabel(labAbout_, kLabAbout.left, kLabAbout.top, kLabAbout.right - kLabAbout.left,
                            kLabAbout.bottom - kLabAbout.top);
  for (int i = 0; i < 2; ++i) {
    // As wide and tall as the underlined caption, plus a pixel on each side.
    wchar_t caption[256] = {};
    // Captions longer than 255 characters are measured cut short.
    GetWindowTextW(labHome_[i], caption, 256);
    const SIZE size = TextSize(underlinedFont_.get(), caption);
    // The text is measured in device pixels with the underlined font, then unscaled because Place
    // scales again, so the link is not clipped once it is underlined.
    layout_.Place(labHome_[i], kLinkLeft, kLinkTops[i], layout_.Unscale(size.cx) + 2, layout_.Unscale(size.cy) + 2,
                  linkFont_.get());
  }
  // OK is pinned 12 design pixels from the right and bottom edges: x = 443 - 107 - 12 = 324 and y
  // = 267 - 25 - 12 = 230.
  layout_.Place(command1_, kClientWidth - kOkWidth - kOkMargin, kClientHeight - kOkHeight - kOkMargin, kOkWidth,
                kOkHeight);
}

// The fonts are remade before Layout measures with them, and the invalidation redraws the icons at
// their new size.
void FrmAbout::FollowDpi(uint32_t dpi) {
  layout_.SetDpi(dpi);
  MakePicturesAndFonts();
  Layout();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

FrmAbout::~FrmAbout() { Destroy(); }

// The link repaints only when its state flips, so repeated mouse moves do not redraw it.
void FrmAbout::SetUnderline(int index, bool on) {
  if (underlined_[index] == on) return;
  underlined_[index] = on;
  InvalidateRect(labHome_[index], nullptr, TRUE);
}

// The links are child windows, so a move reaching the form means the pointer is over neither link,
// and both lose their underline.
void FrmAbout::Form_MouseMove() {
  SetUnderline(0, false);
  SetUnderline(1, false);
}

void FrmAbout::LabHome_MouseMove(int index) { SetUnderline(index, true); }

void FrmAbout::LabHome_Click(int index) {
  const std::wstring target = index == 0 ? std::wstring(kMakerWebAddress) : SupportMailTarget();
  // The shell opens the target with its default handler; the result is not checked.
  ShellExecuteW(nullptr, L"open", target.c_str(), L"", L"", SW_SHOWNORMAL);
}

void FrmAbout::Paint(HDC dc) {
  // Image1: the product picture; Image2: the separator line; Image3: the small picture.
  const DialogLayout& l = layout_;
  const int product = l.Scale(kProductIconSize), small = l.Scale(kSmallIconSize);
  DrawIconEx(dc, l.Scale(10), l.Scale(20), productIcon_.get(), product, product, 0, nullptr, DI_NORMAL);
  RECT line = l.ScaledRect(150, 146, 242, 3);
  DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
  // The small icon sits 16 design pixels above the bottom edge: its top is 267 - 16 - 16 = 235 at
  // 96 DPI.
  DrawIconEx(dc, l.Scale(12), l.Scale(kClientHeight - 16 - kSmallIconSize), smallIcon_.get(), small, small, 0, nullptr,
             DI_NORMAL);
}

LRESULT CALLBACK FrmAbout::LinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* form = reinterpret_cast<FrmAbout*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Before WM_NCCREATE stores the form, and after WM_NCDESTROY clears it, messages go straight to
  // DefWindowProcW.
  if (!form) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // The index is 0 or 1, the control id less kIdLabHome0, and it selects the caption, the
  // underline state and the target.
  const int index = GetDlgCtrlID(hwnd) - kIdLabHome0;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      wchar_t text[256] = {};
      GetWindowTextW(hwnd, text, 256);
      HGDIOBJ old = SelectObject(dc, form->underlined_[index] ? form->underlinedFont_.get() : form->linkFont_.get());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, kLinkColor);
      RECT r;
      GetClientRect(hwnd, &r);
      DrawTextW(dc, text, -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      // The background is filled with the form's button-face colour, because the text is drawn
      // transparently over it.
      FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_MOUSEMOVE:
      form->LabHome_MouseMove(index);
      return 0;
    case WM_LBUTTONDOWN:
      // Capture keeps the button-up coming here even when the mouse is released outside; only a
      // release inside the link counts as a click.
      SetCapture(hwnd);
      return 0;
    case WM_LBUTTONUP: {
      if (GetCapture() != hwnd) return 0;
      ReleaseCapture();
      RECT r;
      GetClientRect(hwnd, &r);
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (PtInRect(&r, at)) form->LabHome_Click(index);
      return 0;
    }
    case WM_NCDESTROY:
      // The pointer is cleared so no later message reaches a form that may already be gone.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT FrmAbout::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      Paint(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_MOUSEMOVE:
      Form_MouseMove();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        // closed_ may destroy the form, so the handler returns at once without touching members.
        if (closed_) closed_();  // Command1_Click; the form is gone on return
        return 0;
      }
      break;
    case WM_CLOSE:
      if (closed_) closed_();
      return 0;
    case WM_DPICHANGED:
      // FollowDpiChange gives the new DPI, and the box lays itself out again at it.
      FollowDpi(FollowDpiChange(hwnd_, wParam, lParam, kClientWidth, kClientHeight));
      return 0;
    default:
      break;
  }
  return BaseWindow::HandleMessage(msg, wParam, lParam);
}
