#include "session/FrmBackground.h"

#include "core/Forms.h"
#include "core/ImageCache.h"
#include "core/ModHook.h"
#include "lockscreen/FrmPattern.h"
#include "lockscreen/ModDraw.h"
#include "lockscreen/rules/EffectGeometry.h"
#include "session/ModFunction.h"
#include "session/rules/LockState.h"

Gdiplus::Graphics* CoverGraphics = nullptr;

namespace {
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kTransparent = 0x00000000;  // ARGB 0x00FFFFFF, premultiplied
constexpr DWORD kEffectFrameMs = 25;
}  // namespace

std::unique_ptr<FrmBackground> FrmBackground::Create() {
  std::unique_ptr<FrmBackground> form(new FrmBackground());
  const int width = ScreenWidthPx > 0 ? ScreenWidthPx : GetSystemMetrics(SM_CXSCREEN);
  const int height = ScreenHeightPx > 0 ? ScreenHeightPx : GetSystemMetrics(SM_CYSCREEN);
  // A tool window has no taskbar button; the layered update paints all of it.
  if (!form->CreateWindowOf(L"PadlumeCover", WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WS_POPUP, L"", 0, 0,
                            width, height))
    return nullptr;
  form->CreateGraphic();
  form->IniForm();
  form->Form_Load();
  return form;
}

FrmBackground::~FrmBackground() {
  EnableTimer1(false);
  DeleteGraphic();
}

void FrmBackground::CreateGraphic() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  surface_.Create(hwnd_, client.right - client.left, client.bottom - client.top);
  CoverGraphics = surface_.Graphics();
  if (CoverGraphics) CoverGraphics->SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
}

void FrmBackground::DeleteGraphic() {
  if (CoverGraphics == surface_.Graphics()) CoverGraphics = nullptr;
  surface_.Destroy();
}

void FrmBackground::IniForm() {
  SetWindowLongW(hwnd_, GWL_EXSTYLE, GetWindowLongW(hwnd_, GWL_EXSTYLE) | WS_EX_LAYERED);
  SourcePoint = POINT{0, 0};
  WindowSize = SIZE{ScreenWidthPx, ScreenHeightPx};
  Blend = BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
}

void FrmBackground::Form_Load() {
  InstallHotkeys(hwnd_);
  MakeTopmost();
}

void FrmBackground::UpdateGDIPlus() { surface_.Push(hwnd_, Blend.SourceConstantAlpha); }

void FrmBackground::ExUpdateGDIPlus(uint8_t shwAlpha) {
  Blend.SourceConstantAlpha = shwAlpha;
  UpdateGDIPlus();
}

void FrmBackground::RestoreGDIPlus() { surface_.Fill(kTransparent); }

void FrmBackground::IniBackground() {
  surface_.Fill(kOpaqueBlack);
  DrawImageSlot(CoverGraphics, kSlotBackground, -1, 0, 0, ScreenWidthPx, ScreenHeightPx);
  UpdateGDIPlus();
}

void FrmBackground::IniEffectShow() {
  RestoreGDIPlus();
  DrawImageSlot(CoverGraphics, kSlotBackground, -1, 0, 0, ScreenWidthPx, ScreenHeightPx);
  ExUpdateGDIPlus(255);
  PumpPendingMessages();
}

void FrmBackground::LockEffectShow() {
  if (CoverGraphics) CoverGraphics->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
  RestoreGDIPlus();
  for (int j = 0; j <= BlindSteps; ++j) {
    for (int i = 1; i <= kBlindBands; ++i)
      DrawBlindStrip(CoverGraphics, i, j, j * kBlindStripWidth + BlindOffsets[i], 0);
    ExUpdateGDIPlus(255);
    Sleep(kEffectFrameMs);
  }
  if (CoverGraphics) CoverGraphics->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
}

void FrmBackground::UnlockEffectShow() {
  const int steps = BlindStepCount(ScreenWidthPx);
  if (CoverGraphics) CoverGraphics->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
  for (int j = 0; j <= steps; ++j) {
    for (int i = 1; i <= kBlindBands; ++i)
      DrawImageSlot(CoverGraphics, kSlotClearStrip, 1, j * kBlindStripWidth + BlindOffsets[i], 0, 0, 0);
    ExUpdateGDIPlus(255);
    Sleep(kEffectFrameMs);
  }
  if (CoverGraphics) CoverGraphics->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
}

void FrmBackground::ShowTopmost() {
  ShowWindow(hwnd_, SW_SHOW);
  MakeTopmost();
}

void FrmBackground::MakeTopmost() { SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE); }

void FrmBackground::Hide() { ShowWindow(hwnd_, SW_HIDE); }

void FrmBackground::EnableTimer1(bool enabled) {
  if (!hwnd_) return;
  if (enabled) {
    SetTimer(hwnd_, kTimer1, 50, nullptr);
  } else {
    KillTimer(hwnd_, kTimer1);
  }
  timer1On_ = enabled;
}

void FrmBackground::FocusPatternWindow() {
  if (!Forms.Pattern || !Forms.Pattern->hwnd()) return;
  SetForegroundWindow(Forms.Pattern->hwnd());
  SetFocus(Forms.Pattern->hwnd());
}

void FrmBackground::Timer1_Timer() {
  HWND foreground = GetForegroundWindow();
  HWND pattern = Forms.Pattern ? Forms.Pattern->hwnd() : nullptr;
  if (foreground == hwnd_ || (pattern && foreground == pattern)) return;
  IniBackground();
  MakeTopmost();
  if (Forms.Pattern) Forms.Pattern->MakeTopmost();
  FocusPatternWindow();
}

void FrmBackground::Form_Click() {
  if (Forms.Pattern) {
    Forms.Pattern->PatternNormal();
    Forms.Pattern->MakeTopmost();
    FocusPatternWindow();
  }
  LockState.LockWindowHidden = false;
  LockState.LockIdleBase = GetIdleSeconds();
  LockState.MonitorIsOff = false;
}

void FrmBackground::Form_MouseMove() {
  if (LockState.LockWindowHidden && LockState.IsLocked && Forms.Pattern) {
    Forms.Pattern->PatternNormal();
    Forms.Pattern->MakeTopmost();
    FocusPatternWindow();
  }
  LockState.LockWindowHidden = false;
  LockState.LockIdleBase = GetIdleSeconds();
  LockState.MonitorIsOff = false;
}

LRESULT FrmBackground::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TIMER:
      if (wParam == kTimer1) Timer1_Timer();
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      Form_Click();
      return 0;
    case WM_MOUSEMOVE:
      Form_MouseMove();
      return 0;
    case WM_SETFOCUS:
      // Esc must reach the pattern window; the cover never keeps the keyboard while locked.
      if (LockState.IsLocked && Forms.Pattern && IsWindowVisible(Forms.Pattern->hwnd()))
        SetFocus(Forms.Pattern->hwnd());
      return 0;
    case WM_CLOSE:
      // The cover goes away only when the program destroys it at exit.
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) return 0;
      break;
    default:
      break;
  }
  return BaseWindow::HandleMessage(msg, wParam, lParam);
}
