// FrmVerify: "Ovix电脑锁 - 验证用户". The current pattern must be drawn here
// before the settings dialog opens. A wrong pattern is wiped, nothing more.
#include "session/FrmVerify.h"

#include <windowsx.h>

#include "core/Forms.h"
#include "core/ImageCache.h"
#include "core/rules/ConfigRecord.h"

namespace {

constexpr int kClientWidth = 356;   // 5340 twips
constexpr int kClientHeight = 405;  // 6075 twips
constexpr int kPanel = kDialogPanelSize;
constexpr int kRing = 37;
constexpr Gdiplus::ARGB kWhite = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kPenColor = 0xFF003FFF;
constexpr float kPenWidth = 19.0f;
constexpr DWORD kShowPatternMs = 500;

const wchar_t* const kPicVerifyClass = L"PadlumePicVerify";

void RegisterPicVerifyClass(WNDPROC proc) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  if (GetClassInfoExW(instance, kPicVerifyClass, &wc)) return;
  wc = WNDCLASSEXW{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kPicVerifyClass;
  RegisterClassExW(&wc);
}

HWND MakeChild(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h,
               int id, void* param = nullptr) {
  HWND child = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), param);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
  return child;
}

}  // namespace

std::unique_ptr<FrmVerify> FrmVerify::Create() {
  std::unique_ptr<FrmVerify> form(new FrmVerify());
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  if (!form->CreateWindowOf(L"PadlumeFrmVerify", exStyle, style, L"Ovix电脑锁 - 验证用户", x, y, width, height,
                            nullptr, nullptr, LoadAppIcon(32), GetSysColorBrush(COLOR_BTNFACE))) {
    return nullptr;
  }
  HWND h = form->hwnd();
  SendMessageW(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(LoadAppIcon(16)));
  // Label1, PicVerify, CmdCancel at their design places (twips / 15).
  MakeChild(h, L"STATIC", L"在进入设置前请先输入你的解锁模式", SS_LEFT, 4, 10, 349, 15, 1);
  RegisterPicVerifyClass(&FrmVerify::PicVerifyProc);
  form->picVerify_ = MakeChild(h, kPicVerifyClass, L"", 0, 17, 37, kPanel, kPanel, 2, form.get());
  MakeChild(h, L"BUTTON", L"取 消", WS_TABSTOP | BS_PUSHBUTTON, 136, 372, 90, 23, IDCANCEL);

  // Form_Load
  form->IniConfigData();
  form->CreateGDI();
  form->VerifyPatternNormal();
  return form;
}

FrmVerify::~FrmVerify() {
  // Form_Unload
  ReleaseGDI();
  Destroy();
  SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

void FrmVerify::IniConfigData() {
  drawnPattern_.Reset(Grid.DotCount());
  isDrawing_ = false;
}

bool FrmVerify::CreateGDI() {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kPanel;
  info.bmiHeader.biHeight = -kPanel;  // top-down, so the GDI+ bitmap below has a positive stride
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  {
    WindowDc screen(picVerify_);
    memDc_.reset(CreateCompatibleDC(screen.get()));
    dib_.reset(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  }
  if (!memDc_ || !dib_ || !bits) return false;
  oldBitmap_ = SelectObject(memDc_.get(), dib_.get());
  // GDI+ draws straight into the DIB's memory; the paint handler copies it to the screen.
  surface_ = std::make_unique<Gdiplus::Bitmap>(kPanel, kPanel, kPanel * 4, PixelFormat32bppPARGB,
                                               static_cast<BYTE*>(bits));
  VerifyGraphics.reset(Gdiplus::Graphics::FromImage(surface_.get()));
  VerifyPen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(kPenColor), kPenWidth);
  if (VerifyGraphics) {
    VerifyGraphics->SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    VerifyGraphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  }
  return VerifyGraphics != nullptr;
}

void FrmVerify::ReleaseGDI() {
  VerifyPen.reset();
  VerifyGraphics.reset();
  surface_.reset();
  if (memDc_ && oldBitmap_) SelectObject(memDc_.get(), oldBitmap_);
  oldBitmap_ = nullptr;
  dib_.reset();
  memDc_.reset();
}

void FrmVerify::RefreshPicVerify() {
  if (!picVerify_) return;
  InvalidateRect(picVerify_, nullptr, FALSE);
  UpdateWindow(picVerify_);
}

void FrmVerify::DrawRings(int slot, bool onlyDrawn) {
  const int count = Grid.DotCount();
  for (int k = 1; k <= count; ++k) {
    if (onlyDrawn && !drawnPattern_.Contains(k)) continue;
    const DotLayout& d = Grid.DialogDots[k];
    DrawImageSlot(VerifyGraphics.get(), slot, -1, d.Left, d.Top, kRing, kRing);
  }
}

void FrmVerify::VerifyPatternNormal() {
  if (VerifyGraphics) {
    ClearGraphics(VerifyGraphics.get(), kWhite);
    DrawRings(kSlotSmallBlueRing, false);
  }
  RefreshPicVerify();
}

void FrmVerify::VerifyPatternAction() {
  if (VerifyGraphics) {
    ClearGraphics(VerifyGraphics.get(), kWhite);
    DrawRings(kSlotSmallBlueRing, false);
    const auto& dots = drawnPattern_.Dots();
    int32_t previous = 0;
    for (int i = 1; i <= Grid.DotCount() && i < static_cast<int>(dots.size()); ++i) {
      if (dots[i] == 0) continue;
      if (previous != 0) {
        const DotLayout& a = Grid.DialogDots[previous];
        const DotLayout& b = Grid.DialogDots[dots[i]];
        VerifyGraphics->DrawLine(VerifyPen.get(), a.CenterX, a.CenterY, b.CenterX, b.CenterY);
      }
      previous = dots[i];
    }
    DrawRings(kSlotSmallRedRing, true);
  }
  RefreshPicVerify();
}

bool FrmVerify::CheckSecretPattern() {
  if (PatternAccepted(Config.Pattern, drawnPattern_.Dots(), Grid.DotCount())) return true;
  VerifyPatternNormal();
  return false;
}

void FrmVerify::PicVerify_MouseDown(float x, float y) {
  drawnPattern_.Reset(Grid.DotCount());
  if (HitTestDot(Grid.DialogDots.data(), Grid.DotCount(), x, y) == -1) return;
  isDrawing_ = true;
  drawnPattern_.SetLastDot(-1);
  SetCapture(picVerify_);
  PicVerify_MouseMove(x, y);
}

void FrmVerify::PicVerify_MouseMove(float x, float y) {
  if (!isDrawing_) return;
  hitDot_ = HitTestDot(Grid.DialogDots.data(), Grid.DotCount(), x, y);
  if (drawnPattern_.Enter(hitDot_)) VerifyPatternAction();
}

bool FrmVerify::PicVerify_MouseUp() {
  if (!isDrawing_) return false;
  isDrawing_ = false;
  if (GetCapture() == picVerify_) ReleaseCapture();
  Sleep(kShowPatternMs);  // the finished pattern stays in view
  return CheckSecretPattern();
}

LRESULT CALLBACK FrmVerify::PicVerifyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* form = reinterpret_cast<FrmVerify*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!form) return DefWindowProcW(hwnd, msg, wParam, lParam);
  const float x = static_cast<float>(GET_X_LPARAM(lParam)), y = static_cast<float>(GET_Y_LPARAM(lParam));
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (form->memDc_) {
        BitBlt(dc, 0, 0, kPanel, kPanel, form->memDc_.get(), 0, 0, SRCCOPY);
      } else {
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      form->PicVerify_MouseDown(x, y);
      return 0;
    case WM_MOUSEMOVE:
      form->PicVerify_MouseMove(x, y);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (form->PicVerify_MouseUp()) {
        // Unloading destroys this window and the form: neither is touched afterwards.
        UnloadFrmVerify();
        ShowFrmConfig(false);
      }
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT FrmVerify::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        // CmdCancel_Click (also Esc): unload. The form is gone on return.
        UnloadFrmVerify();
        return 0;
      }
      break;
    case WM_CLOSE:
      UnloadFrmVerify();
      return 0;
    default:
      break;
  }
  return BaseWindow::HandleMessage(msg, wParam, lParam);
}

void ShowFrmVerify() { ShowModelessForm(Forms.Verify); }

void UnloadFrmVerify() { UnloadForm(Forms.Verify); }
