// FrmAbout: product name and version, a description, and two links (web page, support mail).
#include "session/FrmAbout.h"

#include <shellapi.h>
#include <windowsx.h>

#include "core/rules/ProgramText.h"

namespace {

constexpr int kClientWidth = 443;   // 6645 twips
constexpr int kClientHeight = 267;  // 4005 twips
constexpr COLORREF kLinkColor = RGB(0, 0, 255);
constexpr int kIdLabAbout = 10, kIdLabHome0 = 11, kIdCommand1 = IDOK;

const wchar_t* const kLinkClass = L"PadlumeLinkLabel";

HFONT MakeFont(bool underline) {
  LOGFONTW lf{};
  GetObjectW(DialogFont(), sizeof(lf), &lf);
  lf.lfUnderline = underline ? TRUE : FALSE;
  return CreateFontIndirectW(&lf);
}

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

std::unique_ptr<FrmAbout> FrmAbout::Create(Closed closed) {
  std::unique_ptr<FrmAbout> form(new FrmAbout());
  form->closed_ = std::move(closed);
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  if (!form->CreateWindowOf(L"PadlumeFrmAbout", exStyle, style, L"关于Ovix电脑锁", x, y, width, height, nullptr,
                            nullptr, SharedAppIcon(32), GetSysColorBrush(COLOR_BTNFACE))) {
    return nullptr;
  }
  HWND h = form->hwnd();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  SendMessageW(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(SharedAppIcon(16)));
  form->productIcon_.reset(LoadAppIcon(128));
  form->smallIcon_.reset(LoadAppIcon(16));
  form->linkFont_.reset(MakeFont(false));
  form->underlinedFont_.reset(MakeFont(true));

  // Form_Load: the product text.
  const FileVersion v = GetProgramVersion();
  form->labAbout_ = CreateWindowExW(0, L"STATIC", AboutText(v.Major, v.Minor, v.Revision).c_str(),
                                    WS_CHILD | WS_VISIBLE | SS_LEFT, 149, 20, 280, 64, h,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdLabAbout)), instance, nullptr);
  SendMessageW(form->labAbout_, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);

  WNDCLASSEXW wc{};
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
  const int tops[2] = {159, 183};  // 2385 and 2745 twips
  for (int i = 0; i < 2; ++i) {
    const SIZE size = TextSize(form->underlinedFont_.get(), captions[i]);
    form->labHome_[i] = CreateWindowExW(
        0, kLinkClass, captions[i].c_str(), WS_CHILD | WS_VISIBLE, 150, tops[i], size.cx + 2, size.cy + 2, h,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdLabHome0 + i)), instance, form.get());
  }

  HWND ok = CreateWindowExW(0, L"BUTTON", L"&OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                            kClientWidth - 107 - 12, kClientHeight - 25 - 12, 107, 25, h,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdCommand1)), instance, nullptr);
  SendMessageW(ok, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
  return form;
}

FrmAbout::~FrmAbout() { Destroy(); }

void FrmAbout::SetUnderline(int index, bool on) {
  if (underlined_[index] == on) return;
  underlined_[index] = on;
  InvalidateRect(labHome_[index], nullptr, TRUE);
}

void FrmAbout::Form_MouseMove() {
  SetUnderline(0, false);
  SetUnderline(1, false);
}

void FrmAbout::LabHome_MouseMove(int index) { SetUnderline(index, true); }

void FrmAbout::LabHome_Click(int index) {
  const std::wstring target = index == 0 ? std::wstring(kMakerWebAddress) : SupportMailTarget();
  ShellExecuteW(nullptr, L"open", target.c_str(), L"", L"", SW_SHOWNORMAL);
}

void FrmAbout::Paint(HDC dc) {
  // Image1: the product picture; Image2: the separator line; Image3: the small picture.
  DrawIconEx(dc, 10, 20, productIcon_.get(), 128, 128, 0, nullptr, DI_NORMAL);
  RECT line{150, 146, 150 + 242, 146 + 3};
  DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
  DrawIconEx(dc, 12, kClientHeight - 16 - 16, smallIcon_.get(), 16, 16, 0, nullptr, DI_NORMAL);
}

LRESULT CALLBACK FrmAbout::LinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* form = reinterpret_cast<FrmAbout*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!form) return DefWindowProcW(hwnd, msg, wParam, lParam);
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
      FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_MOUSEMOVE:
      form->LabHome_MouseMove(index);
      return 0;
    case WM_LBUTTONDOWN:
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
        if (closed_) closed_();  // Command1_Click; the form is gone on return
        return 0;
      }
      break;
    case WM_CLOSE:
      if (closed_) closed_();
      return 0;
    default:
      break;
  }
  return BaseWindow::HandleMessage(msg, wParam, lParam);
}
