#include "session/FrmBackground.h"

#include <algorithm>
#include <cstring>

#include "core/ImageCache.h"
#include "core/ModDraw.h"
#include "lockscreen/rules/EffectGeometry.h"

namespace {
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kTransparent = 0x00000000;  // ARGB 0x00FFFFFF, premultiplied
constexpr uint32_t kSeeThrough = 0x01000000;   // black at alpha 1, premultiplied
constexpr int32_t kEffectFrameMs = 25;
}  // namespace

std::unique_ptr<FrmBackground> FrmBackground::Create(CoverEvents* events) {
  std::unique_ptr<FrmBackground> form(new FrmBackground());
  form->events_ = events;
  // The layered update paints all of it.
  if (!form->CreateFullScreen(L"PadlumeCover", PrimaryScreenRect(), true)) return nullptr;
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
  if (Gdiplus::Graphics* graphics = surface_.Graphics())
    graphics->SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
}

void FrmBackground::DeleteGraphic() { surface_.Destroy(); }

void FrmBackground::IniForm() {
  SetWindowLongW(hwnd_, GWL_EXSTYLE, GetWindowLongW(hwnd_, GWL_EXSTYLE) | WS_EX_LAYERED);
  Blend = BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
}

void FrmBackground::Form_Load() { MakeTopmost(); }

void FrmBackground::UpdateGDIPlus() { surface_.Push(hwnd_, Blend.SourceConstantAlpha); }

void FrmBackground::ExUpdateGDIPlus(uint8_t shwAlpha) {
  Blend.SourceConstantAlpha = shwAlpha;
  UpdateGDIPlus();
}

void FrmBackground::RestoreGDIPlus() { surface_.Fill(kTransparent); }

// The picture scaled to the screen is drawn 1:1: a copy of its premultiplied
// pixels gives what GDI+ would draw, at a fraction of the cost on a large screen.
void FrmBackground::DrawBackgroundPicture(bool overBlack) {
  if (!ImageCache.Images[kSlotBackground] || !surface_.Valid()) return;
  const int w = surface_.Width(), h = surface_.Height();
  const PixelBlock* picture = ScreenBackgroundPixels();
  if (!picture || picture->Width != w || picture->Height != h) {
    if (!overBlack) RestoreGDIPlus();
    DrawImageSlot(CoverGraphics(), kSlotBackground, -1, 0, 0, ScreenValues::ScreenWidthPx,
                  ScreenValues::ScreenHeightPx);
    return;
  }
  for (int y = 0; y < h; ++y) {
    const uint32_t* from = &picture->Pixels[static_cast<std::size_t>(y) * w];
    uint32_t* to = surface_.Row(y);
    if (overBlack) {
      // Premultiplied source over opaque black: the colour stays, the alpha becomes full.
      for (int x = 0; x < w; ++x) to[x] = from[x] | 0xFF000000u;
    } else {
      std::memcpy(to, from, static_cast<std::size_t>(w) * 4);
    }
  }
}

void FrmBackground::IniBackground() {
  surface_.Fill(kOpaqueBlack);
  DrawBackgroundPicture(true);
  UpdateGDIPlus();
}

void FrmBackground::IniEffectShow() {
  // With the picture let go while locked, the surface still holds it as shown: the closing blinds start from there.
  if (!ImageCache.Images[kSlotBackground]) {
    PumpPendingMessages();
    return;
  }
  RestoreGDIPlus();
  DrawBackgroundPicture(false);
  ExUpdateGDIPlus(255);
  PumpPendingMessages();
}

// The strips replace what lies under them (source copy): the opening blinds
// start from a transparent surface, the closing ones overwrite the picture.
// A frame shows every step the clock has reached since the last one, so the
// effect keeps its time however long a push takes.
void FrmBackground::LockEffectShow(bool overShown) {
  if (!overShown) RestoreGDIPlus();
  SystemEffectClock clock;
  RunTimedEffect(Blinds::BlindSteps, kEffectFrameMs, clock, [&](int32_t from, int32_t to) {
    for (int j = from; j <= to; ++j) {
      for (int i = 1; i <= kBlindBands; ++i)
        DrawBlindStrip(surface_, i, j, j * kBlindStripWidth + Blinds::BlindOffsets[i], 0);
    }
    ExUpdateGDIPlus(255);
  });
}

void FrmBackground::UnlockEffectShow() {
  class AnsweringClock : public SystemEffectClock {
    void Sleep(int ms) override { SleepAnsweringSentMessages(static_cast<DWORD>(ms > 0 ? ms : 0)); }
  } clock;
  unlockEffectStopped_ = false;
  RunTimedEffect(BlindStepCount(ScreenValues::ScreenWidthPx), kEffectFrameMs, clock, [&](int32_t from, int32_t to) {
    if (unlockEffectStopped_) return;
    for (int j = from; j <= to; ++j) {
      for (int i = 1; i <= kBlindBands; ++i)
        DrawClearStrip(surface_, j * kBlindStripWidth + Blinds::BlindOffsets[i], 0);
    }
    ExUpdateGDIPlus(255);
  });
}

void FrmBackground::ShowTopmost() {
  Show();
  MakeTopmost();
}

void FrmBackground::FitScreen() {
  Refit(PrimaryScreenRect());
  DeleteGraphic();
  CreateGraphic();
}

void FrmBackground::ReleaseSurface() {
  DeleteGraphic();
  // The system keeps a layered window's last picture at the window's size: one pixel while unlocked.
  SetWindowPos(hwnd_, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void FrmBackground::MakeSurface() {
  if (surface_.Valid()) return;
  Refit(PrimaryScreenRect());
  CreateGraphic();
}

void FrmBackground::ShowSeeThrough() {
  surface_.Fill(kSeeThrough);
  ExUpdateGDIPlus(255);
}

void FrmBackground::ShowBlack() {
  surface_.Fill(kOpaqueBlack);
  ExUpdateGDIPlus(255);
}

void FrmBackground::EnableTimer1(bool enabled) {
  if (!hwnd_) return;
  if (enabled) {
    SetTimer(hwnd_, kTimer1, 50, nullptr);
  } else {
    KillTimer(hwnd_, kTimer1);
  }
  timer1On_ = enabled;
}

void FrmBackground::Timer1_Timer() {
  // A tick posted or queued before the timer stopped is not a check.
  if (!timer1On_) return;
  if (events_) events_->KeepOnTopTick();
}

void FrmBackground::Form_Click() {
  if (events_) events_->UserActivity(true);
}

void FrmBackground::Form_MouseMove() {
  if (events_) events_->UserActivity(false);
}

LRESULT FrmBackground::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TIMER:
      if (wParam == kTimer1) Timer1_Timer();
      return 0;
    case WM_ACTIVATEAPP:
      // Another program took the activation while locked: check at once, not
      // at the next tick (posted, so the activation change completes first).
      if (!wParam && timer1On_) PostMessageW(hwnd_, WM_TIMER, kTimer1, 0);
      break;
    case WM_DISPLAYCHANGE:
    case WM_SETTINGCHANGE:
      // A new screen size or work area: the layout is checked at once, not at the next tick.
      if (events_ && (msg == WM_DISPLAYCHANGE || wParam == SPI_SETWORKAREA)) events_->DisplayChanged(false);
      break;
    case WM_DPICHANGED:
      // The lock fits itself to the screen, whatever rectangle the system suggests.
      if (events_) events_->DisplayChanged(true);
      return 0;
    case WM_WINDOWPOSCHANGED:
      // Moved or sized by the system (a screen that shrank clips its windows):
      // the screens may have changed before any message says so.
      if (events_ && lParam && timer1On_ &&
          (~reinterpret_cast<const WINDOWPOS*>(lParam)->flags & (SWP_NOMOVE | SWP_NOSIZE))) {
        events_->DisplayChanged(false);
      }
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      Form_Click();
      return 0;
    case WM_MOUSEMOVE:
      if (PointerMovedSinceLastMove()) Form_MouseMove();
      return 0;
    case WM_SETFOCUS:
      if (events_) events_->CoverFocused();
      return 0;
    default:
      break;
  }
  return FullScreenWindow::HandleMessage(msg, wParam, lParam);
}
