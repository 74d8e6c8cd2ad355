#include "lockscreen/FrmPattern.h"

#include <algorithm>
#include <cstring>

#include "core/ImageCache.h"
#include "core/rules/TextRules.h"
#include "lockscreen/rules/ClockText.h"
#include "core/rules/LockState.h"

namespace {

// Signed pointer coordinates (windowsx.h would also bring macros that clash with the form's methods).
float PointerX(LPARAM lParam) { return static_cast<float>(static_cast<short>(LOWORD(lParam))); }
float PointerY(LPARAM lParam) { return static_cast<float>(static_cast<short>(HIWORD(lParam))); }

constexpr uint32_t kRestingPixel = 0x01000000;  // black at alpha 1: looks empty, still catches the mouse
constexpr int kRingBitmapSize = 53;
constexpr int kLineReach = 11;  // half the 19-pixel pen and a pixel of margin
constexpr DWORD kCheckPauseMs = 700;

RECT UnionOf(const RECT& a, const RECT& b) {
  if (IsRectEmpty(&a)) return b;
  if (IsRectEmpty(&b)) return a;
  RECT r;
  UnionRect(&r, &a, &b);
  return r;
}

ClockReading ReadClock() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  ClockReading now;
  now.Year = st.wYear;
  now.Month = st.wMonth;
  now.Day = st.wDay;
  now.Hour = st.wHour;
  now.Minute = st.wMinute;
  wchar_t buffer[128] = {};
  if (GetDateFormatW(LOCALE_USER_DEFAULT, 0, &st, L"dddd", buffer, 128) > 0) now.WeekdayName = TrimNull(buffer);
  buffer[0] = 0;
  if (GetDateFormatW(LOCALE_USER_DEFAULT, 0, &st, L"MMMM", buffer, 128) > 0) now.MonthName = TrimNull(buffer);
  buffer[0] = 0;
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, buffer, 128) > 0) now.AmDesignator = TrimNull(buffer);
  buffer[0] = 0;
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, buffer, 128) > 0) now.PmDesignator = TrimNull(buffer);
  return now;
}

int MouseButton(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return 1;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return 2;
    default:
      return 4;
  }
}

int ShiftState(WPARAM keys) {
  int shift = 0;
  if (keys & MK_SHIFT) shift |= 1;
  if (keys & MK_CONTROL) shift |= 2;
  if (GetKeyState(VK_MENU) < 0) shift |= 4;
  return shift;
}

int KeyShiftState() {
  int shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= 1;
  if (GetKeyState(VK_CONTROL) < 0) shift |= 2;
  if (GetKeyState(VK_MENU) < 0) shift |= 4;
  return shift;
}

}  // namespace

struct FrmPattern::Surface {
  LayeredSurface Canvas;
  BLENDFUNCTION Blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

  std::unique_ptr<Gdiplus::SolidBrush> OutlineBrush, TextBrush;
  std::unique_ptr<Gdiplus::FontFamily> TextFontFamily;
  std::unique_ptr<Gdiplus::StringFormat> TextFormat;
  std::unique_ptr<Gdiplus::Pen> RedPen, BluePen;

  // What does not change while the user drags: the resting surface with the
  // panel, the clock, the date and the warning text, and what it was made from.
  struct StaticKey {
    std::wstring Time, Date, Alert;
    uint32_t PanelGeneration = 0;
    int32_t PanelLeft = 0, PanelTop = 0, PanelSize = 0;
    bool operator==(const StaticKey& o) const {
      return Time == o.Time && Date == o.Date && Alert == o.Alert && PanelGeneration == o.PanelGeneration &&
             PanelLeft == o.PanelLeft && PanelTop == o.PanelTop && PanelSize == o.PanelSize;
    }
  };
  std::vector<uint32_t> StaticPixels;
  StaticKey Key;
  bool StaticValid = false;

  // The surface holds the static layer plus the drawn pattern inside PatternBounds.
  bool SurfaceKnown = false;
  RECT PatternBounds{0, 0, 0, 0};
  // The window shows the surface as it is (the last push covered every change since).
  bool ScreenInSync = false;
  uint8_t PushedAlpha = 0;
};

std::unique_ptr<FrmPattern> FrmPattern::Create(PatternEvents* events) {
  std::unique_ptr<FrmPattern> form(new FrmPattern());
  form->events_ = events;
  if (!form->Form_Initialize()) return nullptr;
  return form;
}

bool FrmPattern::Form_Initialize() {
  surface_ = std::make_unique<Surface>();
  // Above the cover; the layered update paints all of it.
  if (!CreateFullScreen(L"PadlumePattern", PrimaryScreenRect(), true)) return false;
  CreateGraphic();
  IniForm();

  const ClockReading now = ReadClock();
  TimeText = InitialTimeLine(now);
  DateText = InitialDateLine(now);

  SetTimer(hwnd_, kTimer1, 1000, nullptr);
  SetTimer(hwnd_, kTimer2, 1000, nullptr);
  return true;
}

FrmPattern::~FrmPattern() {
  if (hwnd_) {
    for (UINT_PTR id : {kTimer1, kTimer2, kTimer3, kTimer4}) KillTimer(hwnd_, id);
  }
  DeleteGraphic();
}

// ---- surface ------------------------------------------------------------

void FrmPattern::CreateGraphic() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  surface_->Canvas.Create(hwnd_, client.right - client.left, client.bottom - client.top);
  PatternGraphics = surface_->Canvas.Graphics();
  CreatePen();
  CreateGraphicFont(L"Arial", 18);
  if (Gdiplus::Graphics* graphics = surface_->Canvas.Graphics())
    graphics->SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
}

void FrmPattern::DeleteGraphic() {
  if (!surface_) return;
  if (surface_->Canvas.Graphics()) {
    DeletePen();
    DeleteGraphicFont();
  }
  if (PatternGraphics == surface_->Canvas.Graphics()) PatternGraphics = nullptr;
  surface_->Canvas.Destroy();
}

void FrmPattern::CreatePen() {
  surface_->RedPen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(0xFFFF0000), 19.0f);
  surface_->BluePen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(0xFF003FFF), 19.0f);
}

void FrmPattern::DeletePen() {
  surface_->RedPen.reset();
  surface_->BluePen.reset();
}

void FrmPattern::CreateGraphicFont(const std::wstring& strFont, uint8_t /*bytFontSize: each DrawText makes its font*/) {
  Surface& s = *surface_;
  s.TextFontFamily = std::make_unique<Gdiplus::FontFamily>(strFont.c_str());
  s.TextFormat = std::make_unique<Gdiplus::StringFormat>();
  s.TextFormat->SetAlignment(Gdiplus::StringAlignmentCenter);
  s.TextFormat->SetLineAlignment(Gdiplus::StringAlignmentNear);
  if (Gdiplus::Graphics* graphics = s.Canvas.Graphics()) graphics->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  s.OutlineBrush = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(0xFF000000));
  s.TextBrush = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(0xFFFFFFFF));
}

void FrmPattern::DeleteGraphicFont() {
  surface_->TextFormat.reset();
  surface_->TextFontFamily.reset();
  surface_->OutlineBrush.reset();
  surface_->TextBrush.reset();
}

void FrmPattern::IniForm() {
  SetWindowLongW(hwnd_, GWL_EXSTYLE, GetWindowLongW(hwnd_, GWL_EXSTYLE) | WS_EX_LAYERED);
  surface_->Blend = BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
}

const LayeredSurface& FrmPattern::Canvas() const { return surface_->Canvas; }
uint8_t FrmPattern::WindowAlpha() const { return surface_->Blend.SourceConstantAlpha; }

void FrmPattern::FitScreen() {
  if (IsDrawing && GetCapture() == hwnd_) ReleaseCapture();
  IsDrawing = false;
  HitDot = -1;
  LastDot = -1;
  DrawnPattern.Reset(Grid.DotCount());
  Refit(PrimaryScreenRect());
  DeleteGraphic();
  CreateGraphic();
  ForgetReusedPicture();
}

void FrmPattern::ForgetReusedPicture() {
  surface_->StaticValid = false;
  surface_->SurfaceKnown = false;
  surface_->ScreenInSync = false;
}

void FrmPattern::RestoreGDIPlus() {
  surface_->Canvas.Fill(kRestingPixel);
  surface_->SurfaceKnown = false;
}

void FrmPattern::UpdateGDIPlus() {
  Surface& s = *surface_;
  s.Canvas.Push(hwnd_, s.Blend.SourceConstantAlpha);
  s.ScreenInSync = true;
  s.PushedAlpha = s.Blend.SourceConstantAlpha;
}

void FrmPattern::ExUpdateGDIPlus(uint8_t shwAlpha) {
  surface_->Blend.SourceConstantAlpha = shwAlpha;
  UpdateGDIPlus();
}

// ---- text ---------------------------------------------------------------

void FrmPattern::DrawText(std::wstring strText, double /*x: lines are centred*/, double y, uint8_t bytFontSize,
                          int32_t bytFontStyle, int32_t bytBorderSize) {
  surface_->SurfaceKnown = false;
  DrawTextLine(strText, y, bytFontSize, bytFontStyle, bytBorderSize);
}

void FrmPattern::DrawTextLine(std::wstring& text, double y, uint8_t size, int32_t style, int32_t border) {
  Surface& s = *surface_;
  Gdiplus::Graphics* graphics = s.Canvas.Graphics();
  if (!graphics || !s.TextFontFamily || !s.TextFormat || !s.TextBrush || !s.OutlineBrush) return;
  Gdiplus::Font font(s.TextFontFamily.get(), static_cast<Gdiplus::REAL>(size), style, Gdiplus::UnitPixel);
  if (font.GetLastStatus() != Gdiplus::Ok) return;
  text = TrimBlanks(text);
  const auto top = static_cast<Gdiplus::REAL>(y);
  Gdiplus::RectF rect(0.0f, top, static_cast<Gdiplus::REAL>(ScreenWidthPx), 128.0f);
  if (border > 0) {
    // A one-pixel outline whatever the border value: four dark copies around the text.
    const Gdiplus::PointF around[] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};
    for (const auto& d : around) {
      rect.X = d.X;
      rect.Y = top + d.Y;
      graphics->DrawString(text.c_str(), -1, &font, rect, s.TextFormat.get(), s.OutlineBrush.get());
    }
  }
  rect.X = 0.0f;
  rect.Y = top;
  graphics->DrawString(text.c_str(), -1, &font, rect, s.TextFormat.get(), s.TextBrush.get());
}

// ---- pictures -----------------------------------------------------------

void FrmPattern::DrawStaticLayer() {
  Surface& s = *surface_;
  const int32_t h = ScreenHeightPx;
  const int32_t size = Grid.PanelSize;
  s.Canvas.Fill(kRestingPixel);
  DrawImageSlot(s.Canvas.Graphics(), kSlotPanel, 1, Grid.LockDots[0].Left, Grid.LockDots[0].Top, 0, 0);
  std::wstring time = TimeText, date = DateText, alert = AlertText;
  DrawTextLine(time, h / 2.0 - size / 2.0 - 67, 21, Gdiplus::FontStyleBold, 1);
  DrawTextLine(date, h / 2.0 - size / 2.0 - 37, 16, Gdiplus::FontStyleBold, 1);
  DrawTextLine(alert, h / 2.0 + size / 2.0 + 20, 18, Gdiplus::FontStyleBold, 1);

  s.StaticPixels.assign(s.Canvas.Memory(), s.Canvas.Memory() + s.Canvas.ByteSize() / 4);
  s.Key = Surface::StaticKey{TimeText,           DateText,          AlertText,     ImageCache.Generation[kSlotPanel],
                             Grid.LockDots[0].Left, Grid.LockDots[0].Top, Grid.PanelSize};
  s.StaticValid = true;
}

RECT FrmPattern::PatternBounds() const {
  RECT bounds{0, 0, 0, 0};
  const int dotCount = Grid.DotCount();
  for (int32_t dot : PatternDots(DrawnPattern.Dots(), dotCount)) {
    const DotLayout& d = Grid.LockDots[dot];
    bounds = UnionOf(bounds, RECT{d.RingLeft, d.RingTop, d.RingLeft + kRingBitmapSize, d.RingTop + kRingBitmapSize});
  }
  for (const auto& [from, to] : PatternLines(DrawnPattern.Dots(), dotCount)) {
    const DotLayout &a = Grid.LockDots[from], &b = Grid.LockDots[to];
    bounds = UnionOf(bounds, RECT{std::min(a.CenterX, b.CenterX) - kLineReach, std::min(a.CenterY, b.CenterY) - kLineReach,
                                  std::max(a.CenterX, b.CenterX) + kLineReach + 1,
                                  std::max(a.CenterY, b.CenterY) + kLineReach + 1});
  }
  return ClipRect(bounds, surface_->Canvas.Width(), surface_->Canvas.Height());
}

// The window draws on its own surface (PatternGraphics is the same object
// while this is the program's pattern window).
void FrmPattern::DrawPatternStrokes(bool red) {
  Gdiplus::Graphics* graphics = surface_->Canvas.Graphics();
  if (!graphics) return;
  Gdiplus::Pen* pen = red ? surface_->RedPen.get() : surface_->BluePen.get();
  const int dotCount = Grid.DotCount();
  if (pen) {
    for (const auto& [from, to] : PatternLines(DrawnPattern.Dots(), dotCount)) {
      const DotLayout &a = Grid.LockDots[from], &b = Grid.LockDots[to];
      graphics->DrawLine(pen, a.CenterX, a.CenterY, b.CenterX, b.CenterY);
    }
  }
  // Rings after all lines, so they hide the line ends.
  for (int32_t dot : PatternDots(DrawnPattern.Dots(), dotCount)) {
    const DotLayout& d = Grid.LockDots[dot];
    DrawImageSlot(graphics, red ? kSlotRedRing : kSlotBlueRing, 1, d.RingLeft, d.RingTop, 0, 0);
  }
}

// Draws the picture and pushes it. When the surface already holds the current
// static layer and the window shows it at the same constant alpha, only the
// part where the old and the new pattern lie is restored, drawn and pushed:
// the rest of the screen is the same in both pictures.
void FrmPattern::ComposePicture(PatternInk ink, bool setOpaque) {
  Surface& s = *surface_;
  if (!s.Canvas.Valid()) return;
  const Surface::StaticKey key{TimeText,           DateText,          AlertText,     ImageCache.Generation[kSlotPanel],
                               Grid.LockDots[0].Left, Grid.LockDots[0].Top, Grid.PanelSize};
  const bool staticCurrent = s.StaticValid && s.Key == key;
  const uint8_t alpha = setOpaque ? 255 : s.Blend.SourceConstantAlpha;
  const RECT bounds = ink == PatternInk::None ? RECT{0, 0, 0, 0} : PatternBounds();
  const bool incremental = staticCurrent && s.SurfaceKnown && s.ScreenInSync && alpha == s.PushedAlpha;

  RECT dirty{0, 0, 0, 0};
  if (incremental) {
    dirty = UnionOf(s.PatternBounds, bounds);
    s.Canvas.CopyRectFrom(s.StaticPixels.data(), dirty);
  } else if (staticCurrent) {
    std::memcpy(s.Canvas.Memory(), s.StaticPixels.data(), s.Canvas.ByteSize());
  } else {
    DrawStaticLayer();
  }
  if (ink != PatternInk::None) DrawPatternStrokes(ink == PatternInk::Red);
  s.SurfaceKnown = true;
  s.PatternBounds = bounds;

  s.Blend.SourceConstantAlpha = alpha;
  if (!incremental) {
    UpdateGDIPlus();
  } else if (!IsRectEmpty(&dirty)) {
    s.Canvas.Push(hwnd_, alpha, &dirty);
  }
}

void FrmPattern::PatternNormal() { ComposePicture(PatternInk::None, true); }

void FrmPattern::PatternAction(bool IsPenColor) {
  ComposePicture(IsPenColor ? PatternInk::Red : PatternInk::Blue, false);
}

// ---- window control -----------------------------------------------------

void FrmPattern::Focus() {
  SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
}

void FrmPattern::ShowTopmostFocused() {
  Show();
  MakeTopmost();
  Focus();
}

void FrmPattern::EnableTimer(int id, bool enabled) {
  if (!hwnd_) return;
  static constexpr UINT kIntervals[] = {0, 1000, 1000, 1000, 470};
  if (id < 1 || id > 4) return;
  if (enabled) {
    SetTimer(hwnd_, static_cast<UINT_PTR>(id), kIntervals[id], nullptr);
  } else {
    KillTimer(hwnd_, static_cast<UINT_PTR>(id));
  }
}

// ---- events -------------------------------------------------------------

void FrmPattern::Form_MouseDown(int Button, int Shift, float X, float Y) {
  if (AlarmActive) return;
  DrawnPattern.Reset(Grid.DotCount());
  if (HitTestDot(Grid.LockDots.data(), Grid.DotCount(), X, Y) == -1) return;
  IsDrawing = true;
  LastDot = -1;
  DrawnPattern.SetLastDot(-1);
  // The drag keeps the mouse even where the pointer leaves the window's pixels.
  SetCapture(hwnd_);
  Form_MouseMove(Button, Shift, X, Y);
}

void FrmPattern::Form_MouseMove(int /*Button*/, int /*Shift*/, float X, float Y) {
  // Faded out to alpha 0 the window should let the mouse through to the
  // cover, which brings it back; where the system still hands the move to
  // this window (Wine does), it must come back just the same, or it would
  // stay invisible and draw the pattern unseen.
  if (events_) events_->UserActivity();
  if (!IsDrawing || AlarmActive) return;
  HitDot = HitTestDot(Grid.LockDots.data(), Grid.DotCount(), X, Y);
  if (HitDot == -1 || HitDot == LastDot) return;
  const bool added = DrawnPattern.Enter(HitDot);
  LastDot = DrawnPattern.LastDot();
  if (added) PatternAction(false);
}

void FrmPattern::Form_MouseUp(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {
  if (!IsDrawing || AlarmActive) return;
  if (GetCapture() == hwnd_) ReleaseCapture();
  PatternAction(true);
  Sleep(kCheckPauseMs);
  if (CheckSecretPattern()) {
    IsDrawing = false;
    if (events_) events_->PatternAccepted();
  }
  PatternNormal();
  IsDrawing = false;
}

void FrmPattern::Form_KeyDown(int KeyCode, int /*Shift*/) {
  if (KeyCode != VK_ESCAPE || !IsDrawing) return;
  PatternNormal();
  IsDrawing = false;
  if (GetCapture() == hwnd_) ReleaseCapture();
}

void FrmPattern::Timer2_Timer() {
  if (AlarmActive) return;
  const ClockReading now = ReadClock();
  AmPmText = ::AmPmText(now);
  TimeText = ClockTimeLine(now);
  std::wstring weekday = now.WeekdayName;
  if (!weekday.empty()) CharLowerBuffW(&weekday[0], static_cast<DWORD>(weekday.size()));
  WeekdayName = LowerWeekdayName(weekday);
  ClockReading lowered = now;
  lowered.WeekdayName = WeekdayName;
  DateText = ClockDateLine(lowered);
  if (LockState.LockWindowHidden) return;
  if (DateText == ShownDateText && TimeText == ShownTimeText) return;
  if (IsDrawing) {
    PatternAction(false);
  } else {
    PatternNormal();
  }
  ShownDateText = DateText;
  ShownTimeText = TimeText;
}

LRESULT FrmPattern::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      Form_MouseDown(MouseButton(msg), ShiftState(wParam), PointerX(lParam),
                     PointerY(lParam));
      return 0;
    case WM_MOUSEMOVE:
      if (!PointerMovedSinceLastMove()) return 0;
      Form_MouseMove(0, ShiftState(wParam), PointerX(lParam),
                     PointerY(lParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      Form_MouseUp(MouseButton(msg), ShiftState(wParam), PointerX(lParam),
                   PointerY(lParam));
      return 0;
    case WM_KEYDOWN:
      Form_KeyDown(static_cast<int>(wParam), KeyShiftState());
      return 0;
    case WM_TIMER:
      switch (wParam) {
        case kTimer1: Timer1_Timer(); break;
        case kTimer2: Timer2_Timer(); break;
        case kTimer3: Timer3_Timer(); break;
        case kTimer4: Timer4_Timer(); break;
        default: break;
      }
      return 0;
    case WM_SHOWWINDOW:
      // What a hidden window shows is not trusted: the next picture is pushed whole.
      surface_->ScreenInSync = false;
      break;
    default:
      break;
  }
  return FullScreenWindow::HandleMessage(msg, wParam, lParam);
}
