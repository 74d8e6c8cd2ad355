#include "lockscreen/FrmPattern.h"

#include <algorithm>
#include <cstring>

#include "core/FocusRing.h"
#include "core/ImageCache.h"
#include "core/KeyHandOver.h"
#include "core/rules/TextRules.h"
#include "lockscreen/rules/ClockText.h"
#include "core/rules/LockState.h"
#include "lockscreen/rules/LockScreenLayout.h"

namespace {

// Signed pointer coordinates (windowsx.h would also bring macros that clash with the form's methods).
float PointerX(LPARAM lParam) { return static_cast<float>(static_cast<short>(LOWORD(lParam))); }
float PointerY(LPARAM lParam) { return static_cast<float>(static_cast<short>(HIWORD(lParam))); }

constexpr uint32_t kRestingPixel = 0x01000000;  // black at alpha 1: looks empty, still catches the mouse
constexpr DWORD kCheckPauseMs = 700;
// From the keyboard lock: keys are waiting in KeyHandOver.
constexpr UINT kHandedKeys = WM_APP + 0x50;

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

// True when the press being handled came from the input system: the button is
// down in the thread's key state, which only the input read from the queue sets
// (the press itself, still there when the press was read late, after the
// release), or the physical button is down now (GetAsyncKeyState reads the
// physical buttons, so a swapped mouse maps the other way), or touch or a pen
// made it. A press that another program merely posted or sent to the window
// draws nothing.
bool PressFromInputSystem(UINT msg) {
  if (InSendMessage()) return false;  // the system posts input; only a program sends it from another thread
  constexpr LPARAM kSignatureMask = static_cast<LPARAM>(0xFFFFFF00), kPenOrTouch = static_cast<LPARAM>(0xFF515700);
  if ((GetMessageExtraInfo() & kSignatureMask) == kPenOrTouch) return true;
  const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
  int logical = VK_MBUTTON, physical = VK_MBUTTON;
  if (msg == WM_LBUTTONDOWN) logical = VK_LBUTTON, physical = swapped ? VK_RBUTTON : VK_LBUTTON;
  if (msg == WM_RBUTTONDOWN) logical = VK_RBUTTON, physical = swapped ? VK_LBUTTON : VK_RBUTTON;
  return GetKeyState(logical) < 0 || (GetAsyncKeyState(physical) & 0x8000) != 0;
}

// True when the key press being handled came from the input system: the key
// is down in the thread's key state, which only input read from the queue sets.
// A key press that another program posted or sent draws nothing.
bool KeyFromInputSystem(WPARAM vk) {
  if (InSendMessage()) return false;
  return vk < 256 && GetKeyState(static_cast<int>(vk)) < 0;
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

// What changes while the user draws (the panel, its dots and the drawn
// pattern) lies in a small layered window over the pattern window, so a drag
// move pushes a panel's worth of pixels instead of a whole screen's. The
// siren's alarm picture, which changes colour at each flash, lies on another
// such window the size of the picture; that one holds its rectangle of the
// picture whole (the full-screen surface is transparent under it) and so
// catches the mouse there itself, for the pattern window. The
// layer lets the mouse through: the pattern window below catches every press,
// move and release. A mouse message that reaches the layer anyway goes on to
// the pattern window. Not an owned window: under Wine an owned pop-up drags
// its owner's place in the z-order about, and the cover came between the two.
// While locked and shown it refuses to be hidden, moved, resized or restyled
// by anyone but itself, as the full-screen windows refuse to be hidden.
class PanelLayer : public BaseWindow {
 public:
  // `pattern` receives its mouse messages; with `catchesMouse` the layer takes
  // them where it lies, else it lets them through to the pattern window.
  static std::unique_ptr<PanelLayer> Create(HWND pattern, bool catchesMouse = false) {
    std::unique_ptr<PanelLayer> layer(new PanelLayer());
    layer->pattern_ = pattern;
    layer->catchesMouse_ = catchesMouse;
    if (!layer->CreateWindowOf(L"PadlumePatternPanel", layer->ExStyle(), WS_POPUP, L"", 0, 0, 1, 1, nullptr)) {
      return nullptr;
    }
    return layer;
  }
  ~PanelLayer() override { Destroy(); }

  // Moves the layer over `area` and makes its surface when the size changed.
  bool Place(const RECT& area) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return false;
    if (!surface_.Valid() || surface_.Width() != w || surface_.Height() != h) {
      surface_.Destroy();
      if (!surface_.Create(hwnd_, w, h)) return false;
      if (Gdiplus::Graphics* g = surface_.Graphics())
        g->SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    }
    if (!EqualRect(&area, &area_)) {
      area_ = area;
      OwnChange own(*this);
      SetWindowPos(hwnd_, nullptr, area.left, area.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
  }
  // Lets the surface go (the window stays, hidden); the next Place makes it again.
  void Release() {
    Show(false);
    surface_.Destroy();
    area_ = RECT{0, 0, 0, 0};
  }
  LayeredSurface& Surface() { return surface_; }
  const LayeredSurface& Surface() const { return surface_; }
  // The layer's pixel over `below` at (x, y) of the screen (premultiplied source over).
  uint32_t Over(int x, int y, uint32_t below) const {
    const POINT at{x, y};
    if (!surface_.Valid() || !PtInRect(&area_, at)) return below;
    const uint32_t above = surface_.Pixel(x - area_.left, y - area_.top);
    const uint32_t keep = 255 - (above >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t c = ((above >> shift) & 0xFF) + (((below >> shift) & 0xFF) * keep + 127) / 255;
      out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
  }
  const RECT& Area() const { return area_; }
  bool Shown() const { return shown_; }
  void Push(uint8_t alpha) {
    alpha_ = alpha;
    surface_.Push(hwnd_, alpha);
  }
  void Show(bool on) {
    if (on == shown_) return;
    shown_ = on;
    OwnChange own(*this);
    if (on) {
      SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      // Wine drops what was pushed while the window was hidden: push it again now it shows.
      if (surface_.Valid()) surface_.Push(hwnd_, alpha_);
    } else {
      ShowWindow(hwnd_, SW_HIDE);
    }
  }
  // Right above the pattern window (which activation, a click or a raise may have put above the layer).
  void Raise() {
    if (!shown_) return;
    HWND above = GetWindow(pattern_, GW_HWNDPREV);
    if (above == hwnd_) return;
    SetWindowPos(hwnd_, above ? above : HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // While locked, puts a shown layer back as the program left it where
  // another program changed it past the messages: minimised, or made
  // see-through with SetLayeredWindowAttributes (no message reports that).
  void Hold() {
    if (!shown_ || !LockState.IsLocked) return;
    RECT now{};
    GetWindowRect(hwnd_, &now);
    COLORREF key = 0;
    BYTE alpha = 255;
    DWORD attributes = 0;
    const bool attributesSet = GetLayeredWindowAttributes(hwnd_, &key, &alpha, &attributes) != FALSE;
    const DWORD kSeeThrough = ExStyle() & (WS_EX_LAYERED | WS_EX_TRANSPARENT);
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_EXSTYLE));
    const bool restyled = (exStyle & kSeeThrough) != kSeeThrough;
    if (IsWindowVisible(hwnd_) && !IsIconic(hwnd_) && EqualRect(&now, &area_) && !attributesSet && !restyled) return;
    OwnChange own(*this);
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    if (attributesSet || restyled) {
      // Off and on again: the layered style drops the attributes, and the surface is pushed anew below.
      SetWindowLongW(hwnd_, GWL_EXSTYLE, static_cast<LONG>(exStyle & ~static_cast<DWORD>(WS_EX_LAYERED)));
      SetWindowLongW(hwnd_, GWL_EXSTYLE, static_cast<LONG>(exStyle | kSeeThrough));
    }
    SetWindowPos(hwnd_, HWND_TOPMOST, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (surface_.Valid()) surface_.Push(hwnd_, alpha_);
  }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_NCHITTEST:
        return catchesMouse_ ? HTCLIENT : HTTRANSPARENT;
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP: {
        POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        MapWindowPoints(hwnd_, pattern_, &pt, 1);
        return SendMessageW(pattern_, msg, wParam, MAKELPARAM(pt.x, pt.y));
      }
      case WM_CLOSE:
        return 0;
      case WM_WINDOWPOSCHANGING:
        KeepTopLevel(hwnd_);
        if (shown_ && !ownChange_ && lParam) HoldPlace(*reinterpret_cast<WINDOWPOS*>(lParam), area_);
        break;
      case WM_STYLECHANGING:
        // Taking away the layered style would show an opaque square over the panel.
        if (shown_ && !ownChange_ && LockState.IsLocked && lParam)
          reinterpret_cast<STYLESTRUCT*>(lParam)->styleNew = reinterpret_cast<STYLESTRUCT*>(lParam)->styleOld;
        break;
      default:
        break;
    }
    return BaseWindow::HandleMessage(msg, wParam, lParam);
  }

 private:
  static constexpr DWORD kExStyle =
      WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  // A layer that catches the mouse itself is not click-through.
  DWORD ExStyle() const { return catchesMouse_ ? kExStyle & ~WS_EX_TRANSPARENT : kExStyle; }
  // The layer's own changes of place, visibility and style, which it never refuses.
  class OwnChange {
   public:
    explicit OwnChange(PanelLayer& layer) : layer_(layer), was_(layer.ownChange_) { layer_.ownChange_ = true; }
    ~OwnChange() { layer_.ownChange_ = was_; }
    OwnChange(const OwnChange&) = delete;
    OwnChange& operator=(const OwnChange&) = delete;

   private:
    PanelLayer& layer_;
    bool was_;
  };

  PanelLayer() = default;
  HWND pattern_ = nullptr;
  bool catchesMouse_ = false;
  LayeredSurface surface_;
  RECT area_{0, 0, 0, 0};
  bool shown_ = false;
  bool ownChange_ = false;
  uint8_t alpha_ = 255;
};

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
  // The full-screen surface at rest is the resting pixel but for the rows of
  // its lines of text: only those rows are kept (not a second full-screen copy).
  struct TextRows {
    int Top = 0, Count = 0;
    std::vector<uint32_t> Pixels;
  };
  std::vector<TextRows> StaticRows;
  std::vector<uint32_t> PanelPixels;   // the panel layer at rest: the panel over transparent pixels
  StaticKey Key;
  bool StaticValid = false;

  // The full-screen surface holds the static layer as it is.
  bool SurfaceKnown = false;
  // The window shows the full-screen surface as it is (the last push covered every change since).
  bool ScreenInSync = false;
  uint8_t PushedAlpha = 0;

  std::unique_ptr<PanelLayer> Panel;
  // The panel layer holds a part of the current picture (shown while the window is).
  bool PanelInPicture = false;

  // The siren's alarm picture on its own layer; the title and the countdown
  // stay on the full-screen surface, which is drawn and pushed when they change.
  std::unique_ptr<PanelLayer> Alarm;
  bool AlarmInPicture = false;
  bool AlarmTextKnown = false;  // the full-screen surface shows these lines as they are
  std::wstring AlarmTitle, AlarmCountdown;

  // Unlocked: the surface is one pixel and draws nothing (MakeSurface makes it again).
  bool AtRest = false;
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
  surface_->Panel = PanelLayer::Create(hwnd_);
  surface_->Alarm = PanelLayer::Create(hwnd_, true);
  if (!surface_->Panel || !surface_->Alarm) return false;
  CreateGraphic();
  IniForm();

  const ClockReading now = ReadClock();
  TimeText = InitialTimeLine(now);
  DateText = InitialDateLine(now);

  SetTimer(hwnd_, kTimer1, 1000, nullptr);
  SetTimer(hwnd_, kTimer2, 1000, nullptr);
  // The keyboard lock hands the pattern's keys to this window.
  KeyHandOver::SetReceiver(hwnd_, kHandedKeys);
  return true;
}

FrmPattern::~FrmPattern() {
  if (hwnd_) {
    for (UINT_PTR id : {kTimer1, kTimer2, kTimer3, kTimer4}) KillTimer(hwnd_, id);
    KeyHandOver::SetReceiver(nullptr, 0);
  }
  DeleteGraphic();
}

// ---- surface ------------------------------------------------------------

void FrmPattern::CreateGraphic() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  surface_->Canvas.Create(hwnd_, client.right - client.left, client.bottom - client.top);
  Drawing::PatternGraphics = surface_->Canvas.Graphics();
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
  if (Drawing::PatternGraphics == surface_->Canvas.Graphics()) Drawing::PatternGraphics = nullptr;
  surface_->Canvas.Destroy();
}

void FrmPattern::CreatePen() {
  const auto width = static_cast<Gdiplus::REAL>(LockPenWidth(PatternGrid::Grid.Dpi));
  surface_->RedPen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(0xFFFF0000), width);
  surface_->BluePen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(0xFF003FFF), width);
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
  if (Gdiplus::Graphics* graphics = s.Canvas.Graphics())
    graphics->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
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
const LayeredSurface& FrmPattern::PanelCanvas() const { return surface_->Panel->Surface(); }
RECT FrmPattern::PanelArea() const { return surface_->Panel->Area(); }
bool FrmPattern::PanelShown() const { return surface_->Panel->Shown(); }
HWND FrmPattern::PanelWindow() const { return surface_->Panel->hwnd(); }

uint32_t FrmPattern::ShownPixel(int x, int y) const {
  const Surface& s = *surface_;
  uint32_t shown = s.Canvas.Pixel(x, y);
  if (s.PanelInPicture) shown = s.Panel->Over(x, y, shown);
  if (s.AlarmInPicture) shown = s.Alarm->Over(x, y, shown);
  return shown;
}
uint8_t FrmPattern::WindowAlpha() const { return surface_->Blend.SourceConstantAlpha; }

void FrmPattern::FitScreen() {
  if (IsDrawing && GetCapture() == hwnd_) ReleaseCapture();
  IsDrawing = false;
  drawingByKeys_ = false;
  keys_.Hide();
  HitDot = -1;
  LastDot = -1;
  DrawnPattern.Reset(PatternGrid::Grid.DotCount());
  // The panel layer goes until the next picture places it on the new layout.
  surface_->PanelInPicture = false;
  surface_->Panel->Show(false);
  surface_->AlarmInPicture = false;
  surface_->Alarm->Show(false);
  Refit(PrimaryScreenRect());
  DeleteGraphic();
  CreateGraphic();
  surface_->AtRest = false;
  ForgetReusedPicture();
}

void FrmPattern::ReleaseSurface() {
  Surface& s = *surface_;
  if (s.AtRest) return;
  s.Panel->Release();
  s.PanelInPicture = false;
  s.Alarm->Release();
  s.AlarmInPicture = false;
  DeleteGraphic();
  // One pixel of the same kind stays: the pictures cached for this surface
  // (PatternGraphics) are made for its pixel format, also while unlocked.
  s.Canvas.Create(hwnd_, 1, 1);
  Drawing::PatternGraphics = s.Canvas.Graphics();
  // The system keeps a layered window's last picture at the window's size: one pixel while unlocked.
  SetWindowPos(hwnd_, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  std::vector<Surface::TextRows>().swap(s.StaticRows);
  std::vector<uint32_t>().swap(s.PanelPixels);
  ForgetReusedPicture();
  s.AtRest = true;
}

void FrmPattern::MakeSurface() {
  if (!surface_->AtRest) return;
  Refit(PrimaryScreenRect());
  DeleteGraphic();
  CreateGraphic();
  surface_->AtRest = false;
  ForgetReusedPicture();
}

void FrmPattern::ForgetReusedPicture() {
  surface_->StaticValid = false;
  surface_->SurfaceKnown = false;
  surface_->ScreenInSync = false;
  surface_->AlarmTextKnown = false;
}

// Clears the whole picture: the panel and alarm layers go too, until the next picture.
void FrmPattern::RestoreGDIPlus() {
  surface_->Canvas.Fill(kRestingPixel);
  surface_->SurfaceKnown = false;
  surface_->AlarmTextKnown = false;
  surface_->PanelInPicture = false;
  surface_->Panel->Show(false);
  surface_->AlarmInPicture = false;
  surface_->Alarm->Show(false);
}

void FrmPattern::UpdateGDIPlus() {
  Surface& s = *surface_;
  s.Canvas.Push(hwnd_, s.Blend.SourceConstantAlpha);
  // The panel and alarm layers fade with the window.
  if (s.PanelInPicture && s.PushedAlpha != s.Blend.SourceConstantAlpha) s.Panel->Push(s.Blend.SourceConstantAlpha);
  if (s.AlarmInPicture && s.PushedAlpha != s.Blend.SourceConstantAlpha) s.Alarm->Push(s.Blend.SourceConstantAlpha);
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
  surface_->AlarmTextKnown = false;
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
  const LockScreenText lines =
      ComputeLockScreenText(ScreenValues::ScreenHeightPx, PatternGrid::Grid.PanelSize, PatternGrid::Grid.Dpi);
  Gdiplus::RectF rect(0.0f, top, static_cast<Gdiplus::REAL>(ScreenValues::ScreenWidthPx),
                      static_cast<Gdiplus::REAL>(lines.BoxHeight));
  if (border > 0) {
    // An outline of one pixel at 96 DPI whatever the border value: four dark copies around the text.
    const auto o = static_cast<Gdiplus::REAL>(lines.Outline);
    const Gdiplus::PointF around[] = {{-o, -o}, {o, -o}, {-o, o}, {o, o}};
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

bool FrmPattern::PlacePanel() {
  const DotLayout& corner = PatternGrid::Grid.LockDots[0];
  return surface_->Panel->Place(RECT{corner.Left, corner.Top, corner.Left + PatternGrid::Grid.PanelSize,
                                     corner.Top + PatternGrid::Grid.PanelSize});
}

void FrmPattern::DrawStaticLayer() {
  Surface& s = *surface_;
  const LockScreenText lines =
      ComputeLockScreenText(ScreenValues::ScreenHeightPx, PatternGrid::Grid.PanelSize, PatternGrid::Grid.Dpi);
  s.Canvas.Fill(kRestingPixel);
  std::wstring time = TimeText, date = DateText, alert = ScreenValues::AlertText;
  for (auto [text, line] : {std::pair{&time, lines.Time}, {&date, lines.Date}, {&alert, lines.Alert}})
    DrawTextLine(*text, line.Top, static_cast<uint8_t>(line.FontPx), Gdiplus::FontStyleBold, 1);
  KeepTextRows();

  // The panel on its own layer, over transparent pixels: seen over the
  // resting pixels below, it looks exactly as if drawn on them.
  s.PanelPixels.clear();
  if (PlacePanel()) {
    LayeredSurface& panel = s.Panel->Surface();
    panel.Fill(0);
    DrawImageSlot(panel.Graphics(), kSlotPanel, 1, 0, 0, 0, 0);
    s.PanelPixels.assign(panel.Memory(), panel.Memory() + panel.ByteSize() / 4);
  }
  s.Key = Surface::StaticKey{TimeText,
                             DateText,
                             ScreenValues::AlertText,
                             ImageCache.Generation[kSlotPanel],
                             PatternGrid::Grid.LockDots[0].Left,
                             PatternGrid::Grid.LockDots[0].Top,
                             PatternGrid::Grid.PanelSize};
  s.StaticValid = true;
}

void FrmPattern::KeepTextRows() {
  Surface& s = *surface_;
  s.StaticRows.clear();
  const int w = s.Canvas.Width();
  auto plain = [&](int y) {
    const uint32_t* row = s.Canvas.Row(y);
    return std::all_of(row, row + w, [](uint32_t p) { return p == kRestingPixel; });
  };
  for (int y = 0; y < s.Canvas.Height();) {
    if (plain(y)) {
      ++y;
      continue;
    }
    Surface::TextRows rows;
    rows.Top = y;
    while (y < s.Canvas.Height() && !plain(y)) ++y;
    rows.Count = y - rows.Top;
    rows.Pixels.resize(static_cast<std::size_t>(rows.Count) * w);
    for (int i = 0; i < rows.Count; ++i)
      std::memcpy(&rows.Pixels[static_cast<std::size_t>(i) * w], s.Canvas.Row(rows.Top + i),
                  static_cast<std::size_t>(w) * 4);
    s.StaticRows.push_back(std::move(rows));
  }
}

void FrmPattern::RestoreStaticLayer() {
  Surface& s = *surface_;
  s.Canvas.Fill(kRestingPixel);
  const int w = s.Canvas.Width();
  for (const Surface::TextRows& rows : s.StaticRows) {
    for (int i = 0; i < rows.Count; ++i)
      std::memcpy(s.Canvas.Row(rows.Top + i), &rows.Pixels[static_cast<std::size_t>(i) * w],
                  static_cast<std::size_t>(w) * 4);
  }
}

// The lines and rings in panel coordinates.
void FrmPattern::DrawPatternStrokes(bool red) {
  LayeredSurface& panel = surface_->Panel->Surface();
  Gdiplus::Graphics* graphics = panel.Graphics();
  if (!graphics) return;
  const RECT& area = surface_->Panel->Area();
  const auto px = [&](int32_t x) { return static_cast<INT>(x - area.left); };
  const auto py = [&](int32_t y) { return static_cast<INT>(y - area.top); };
  Gdiplus::Pen* pen = red ? surface_->RedPen.get() : surface_->BluePen.get();
  const int dotCount = PatternGrid::Grid.DotCount();
  if (pen) {
    for (const auto& [from, to] : PatternLines(DrawnPattern.Dots(), dotCount)) {
      const DotLayout &a = PatternGrid::Grid.LockDots[from], &b = PatternGrid::Grid.LockDots[to];
      graphics->DrawLine(pen, px(a.CenterX), py(a.CenterY), px(b.CenterX), py(b.CenterY));
    }
  }
  // Rings after all lines, so they hide the line ends.
  for (int32_t dot : PatternDots(DrawnPattern.Dots(), dotCount)) {
    const DotLayout& d = PatternGrid::Grid.LockDots[dot];
    DrawImageSlot(graphics, red ? kSlotRedRing : kSlotBlueRing, 1, px(d.RingLeft), py(d.RingTop), 0, 0);
  }
}

// The keyboard's focus ring, over the dots and the drawn pattern.
void FrmPattern::DrawFocusRing() {
  const int32_t dot = keys_.Focus();
  if (dot < 1 || dot > PatternGrid::Grid.DotCount()) return;
  const RECT& area = surface_->Panel->Area();
  const DotLayout& d = PatternGrid::Grid.LockDots[dot];
  ::DrawFocusRing(surface_->Panel->Surface().Graphics(), static_cast<float>(d.CenterX - area.left),
                  static_cast<float>(d.CenterY - area.top),
                  static_cast<float>(LockFocusRingRadius(PatternGrid::Grid.Dpi)),
                  static_cast<float>(LockFocusRingWidth(PatternGrid::Grid.Dpi)));
}

// Draws the picture and pushes it. The full-screen surface (clock, date,
// warning text) is pushed only when it changed or the window does not show it
// as it is; the panel layer, with the drawn pattern, is drawn and pushed whole.
void FrmPattern::ComposePicture(PatternInk ink, bool setOpaque) {
  Surface& s = *surface_;
  if (!s.Canvas.Valid() || s.AtRest) return;
  const Surface::StaticKey key{TimeText,
                               DateText,
                               ScreenValues::AlertText,
                               ImageCache.Generation[kSlotPanel],
                               PatternGrid::Grid.LockDots[0].Left,
                               PatternGrid::Grid.LockDots[0].Top,
                               PatternGrid::Grid.PanelSize};
  const bool staticCurrent = s.StaticValid && s.Key == key;
  const uint8_t alpha = setOpaque ? 255 : s.Blend.SourceConstantAlpha;
  bool pushWhole = !s.ScreenInSync || alpha != s.PushedAlpha;
  if (!staticCurrent) {
    DrawStaticLayer();
    pushWhole = true;
  } else if (!s.SurfaceKnown) {
    RestoreStaticLayer();
    pushWhole = true;
  }
  s.SurfaceKnown = true;
  s.Blend.SourceConstantAlpha = alpha;

  LayeredSurface& panel = s.Panel->Surface();
  const bool panelReady = panel.Valid() && s.PanelPixels.size() * 4 == panel.ByteSize();
  if (panelReady) {
    std::memcpy(panel.Memory(), s.PanelPixels.data(), panel.ByteSize());
    if (ink != PatternInk::None) DrawPatternStrokes(ink == PatternInk::Red);
    DrawFocusRing();
    s.Panel->Push(alpha);
  }
  s.PanelInPicture = panelReady;
  s.AlarmTextKnown = false;
  if (pushWhole) UpdateGDIPlus();
  // Shown after both pushes, so it never shows an old picture; the alarm
  // picture of a siren goes with the surface that showed it.
  s.Panel->Show(panelReady && IsWindowVisible(hwnd_));
  if (s.AlarmInPicture) {
    s.AlarmInPicture = false;
    s.Alarm->Show(false);
  }
}

// One flash of the siren's intrusion screen: the alarm picture (red or blue)
// is drawn and pushed on its own layer; the title and the countdown below it
// are drawn on the full-screen surface and pushed only when they changed.
// The layer holds its rectangle as a full redraw would (the picture over the
// resting pixel) and the surface is transparent under it, so the two show
// exactly that picture whatever the picture's faint edge pixels are.
void FrmPattern::DrawAlarmFrame(const std::wstring& title, const std::wstring& countdown, bool red) {
  Surface& s = *surface_;
  if (!s.Canvas.Valid() || s.AtRest) return;
  const LockScreenText lines =
      ComputeLockScreenText(ScreenValues::ScreenHeightPx, PatternGrid::Grid.PanelSize, PatternGrid::Grid.Dpi);
  const int32_t width = AlarmPictureWidth(PatternGrid::Grid.Dpi), height = AlarmPictureHeight(PatternGrid::Grid.Dpi);
  const DotLayout& corner = PatternGrid::Grid.LockDots[kAlarmPictureEntry];
  const int slot = red ? kSlotAlarmRed : kSlotAlarmBlue;
  const bool layered = s.Alarm->Place(RECT{corner.Left, corner.Top, corner.Left + width, corner.Top + height});
  const bool textShown = layered && s.AlarmTextKnown && s.AlarmTitle == title && s.AlarmCountdown == countdown &&
                         s.ScreenInSync && s.PushedAlpha == 255;
  if (!textShown) {
    s.Canvas.Fill(kRestingPixel);
    s.SurfaceKnown = false;
    s.PanelInPicture = false;
    s.Panel->Show(false);
    std::wstring line = title;
    DrawTextLine(line, lines.AlarmTitle.Top, static_cast<uint8_t>(lines.AlarmTitle.FontPx), 1, 1);
    // Without its layer the picture is drawn on the surface, between the lines.
    if (!layered) DrawImageSlot(s.Canvas.Graphics(), slot, 1, corner.Left, corner.Top, width, height);
    line = countdown;
    DrawTextLine(line, lines.AlarmCountdown.Top, static_cast<uint8_t>(lines.AlarmCountdown.FontPx), 1, 1);
    if (layered) {
      const RECT hole = ClipRect(s.Alarm->Area(), s.Canvas.Width(), s.Canvas.Height());
      for (int y = hole.top; y < hole.bottom; ++y)
        std::fill(s.Canvas.Row(y) + hole.left, s.Canvas.Row(y) + hole.right, 0u);
    }
  }
  if (layered) {
    LayeredSurface& layer = s.Alarm->Surface();
    layer.Fill(kRestingPixel);
    DrawImageSlot(layer.Graphics(), slot, 1, 0, 0, width, height);
    s.Alarm->Push(255);
  }
  s.AlarmInPicture = layered;
  // Shown before the surface with its transparent rectangle is pushed, so the cover never shows through.
  s.Alarm->Show(layered && IsWindowVisible(hwnd_));
  if (!textShown) {
    ExUpdateGDIPlus(255);
    s.AlarmTitle = title;
    s.AlarmCountdown = countdown;
    s.AlarmTextKnown = layered;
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

void FrmPattern::Show() {
  FullScreenWindow::Show();
  // Together with the window: the layer holds the panel of the last picture
  // (the unlock leaves the resting one), as the window holds the rest of it.
  if (surface_->PanelInPicture) surface_->Panel->Show(true);
  if (surface_->AlarmInPicture) surface_->Alarm->Show(true);
}

void FrmPattern::MakeTopmost(bool activate) {
  FullScreenWindow::MakeTopmost(activate);
  surface_->Panel->Raise();
  surface_->Alarm->Raise();
}

void FrmPattern::Hide() {
  // The next lock starts without a ring and without a pattern from the keys.
  if (drawingByKeys_) IsDrawing = false;
  drawingByKeys_ = false;
  keys_.Hide();
  surface_->Panel->Show(false);
  surface_->Alarm->Show(false);
  FullScreenWindow::Hide();
}

void FrmPattern::HoldPanelLayer() {
  surface_->Panel->Hold();
  if (surface_->Alarm) surface_->Alarm->Hold();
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
  // Not while a released pattern is being checked: a message the check shows
  // pumps input, and a second drag there would be checked inside the first.
  if (AlarmActive || checking_) return;
  DropKeyboardPattern();
  DrawnPattern.Reset(PatternGrid::Grid.DotCount());
  if (HitTestDot(PatternGrid::Grid.LockDots.data(), PatternGrid::Grid.DotCount(), X, Y) == -1) return;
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
  if (!IsDrawing || drawingByKeys_ || AlarmActive || checking_) return;
  HitDot = HitTestDot(PatternGrid::Grid.LockDots.data(), PatternGrid::Grid.DotCount(), X, Y);
  if (HitDot == -1 || HitDot == LastDot) return;
  const bool added = DrawnPattern.Enter(HitDot);
  LastDot = DrawnPattern.LastDot();
  if (added) PatternAction(false);
}

void FrmPattern::Form_MouseUp(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {
  if (!IsDrawing || AlarmActive || checking_) return;
  releasingCapture_ = true;
  if (GetCapture() == hwnd_) ReleaseCapture();
  releasingCapture_ = false;
  CheckDrawnPattern();
}

void FrmPattern::CheckDrawnPattern() {
  if (!IsDrawing || AlarmActive || checking_) return;
  checking_ = true;
  checkShown_ = false;
  PatternAction(true);
  // The key is derived while the pattern is in view; the window meanwhile
  // answers, keeps its clock and lets the keep-on-top tick run.
  check_ = std::make_unique<PatternCheck>(Config.Pattern, DrawnPattern.Dots(), PatternGrid::Grid.DotCount(), hwnd_,
                                          kCheckDoneMessage);
  SetTimer(hwnd_, kCheckShowTimer, kCheckPauseMs, nullptr);
}

void FrmPattern::FinishCheck() {
  if (!checking_ || !checkShown_ || !check_ || !check_->Done()) return;
  const bool matches = check_->Matches();
  check_.reset();
  if (CheckSecretPattern(matches)) {
    IsDrawing = false;
    if (events_) events_->PatternAccepted();
  }
  DrawnPattern.Reset(PatternGrid::Grid.DotCount());
  PatternNormal();
  IsDrawing = false;
  checking_ = false;
}

// The pattern from the keyboard (the rules in lockscreen/rules/PatternKeys).
// Enter ends it as a release ends a drag, through the same check.
void FrmPattern::Form_KeyDown(int KeyCode, int /*Shift*/, bool Repeat) {
  // While the siren runs or a finished pattern is checked keys do nothing, like the mouse.
  if (AlarmActive || checking_) return;
  const auto vk = static_cast<uint32_t>(KeyCode);
  if (!IsPatternKey(vk)) return;
  if (events_) events_->UserActivity();
  if (IsDrawing && !drawingByKeys_) {
    // A key ends a drag unchecked; Esc does only that.
    CancelDrag();
    if (vk == VK_ESCAPE) return;
  }
  if (!IsDrawing) DrawnPattern.Reset(PatternGrid::Grid.DotCount());
  switch (keys_.Press(vk, Repeat, PatternGrid::Grid.GridDim, DrawnPattern)) {
    case PatternKeyResult::Ignored:
      return;
    case PatternKeyResult::Finished:
      Form_MouseUp(1, 0, 0.0f, 0.0f);
      return;
    case PatternKeyResult::Changed:
      break;
  }
  IsDrawing = drawingByKeys_ = DrawnPattern.Count() > 0;
  LastDot = DrawnPattern.LastDot();
  if (IsDrawing) {
    PatternAction(false);
  } else {
    PatternNormal();
  }
}

void FrmPattern::DropKeyboardPattern() {
  const bool shown = keys_.Focus() != 0 || drawingByKeys_;
  if (drawingByKeys_) IsDrawing = false;
  drawingByKeys_ = false;
  keys_.Hide();
  if (shown) PatternNormal();
}

// Esc, or the mouse taken away mid-drag (another window's capture, Win+L,
// Ctrl+Alt+Del): the drag ends unchecked, as if it never began.
void FrmPattern::CancelDrag() {
  if (!IsDrawing || checking_) return;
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
    PatternAction(checking_);  // a pattern being checked keeps the ink it is shown in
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
      if (!PressFromInputSystem(msg)) return 0;
      Form_MouseDown(MouseButton(msg), ShiftState(wParam), PointerX(lParam), PointerY(lParam));
      return 0;
    case WM_MOUSEMOVE:
      if (!PointerMovedSinceLastMove()) return 0;
      Form_MouseMove(0, ShiftState(wParam), PointerX(lParam), PointerY(lParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (drawingByKeys_) return 0;  // a pattern from the keys ends with Enter only
      Form_MouseUp(MouseButton(msg), ShiftState(wParam), PointerX(lParam), PointerY(lParam));
      return 0;
    case WM_KEYDOWN:
      if (!KeyFromInputSystem(wParam)) return 0;
      Form_KeyDown(static_cast<int>(wParam), KeyShiftState(), (lParam & (1 << 30)) != 0);
      return 0;
    case kHandedKeys:
      for (const KeyHandOver::HandedKey& key : KeyHandOver::Take())
        Form_KeyDown(static_cast<int>(key.Vk), 0, key.Repeat);
      return 0;
    case WM_CAPTURECHANGED:
      // The release's own ReleaseCapture ends nothing; the check follows.
      if (!releasingCapture_) CancelDrag();
      return 0;
    case WM_CANCELMODE:
      CancelDrag();
      break;
    case WM_TIMER:
      switch (wParam) {
        case kTimer1:
          Timer1_Timer();
          break;
        case kTimer2:
          Timer2_Timer();
          break;
        case kTimer3:
          Timer3_Timer();
          break;
        case kTimer4:
          Timer4_Timer();
          break;
        case kCheckShowTimer:
          KillTimer(hwnd_, kCheckShowTimer);
          checkShown_ = true;
          FinishCheck();
          break;
        default:
          break;
      }
      return 0;
    case kCheckDoneMessage:
      FinishCheck();
      return 0;
    case kCheckingQuery:
      return checking_ ? 1 : 0;
    case WM_SHOWWINDOW:
      // What a hidden window shows is not trusted: the next picture is pushed whole.
      surface_->ScreenInSync = false;
      break;
    case WM_WINDOWPOSCHANGED:
      // Raised, activated or clicked: the panel layer stays right above the window.
      if (!(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOZORDER) && surface_->Panel) {
        surface_->Panel->Raise();
        if (surface_->Alarm) surface_->Alarm->Raise();
      }
      break;
    default:
      break;
  }
  return FullScreenWindow::HandleMessage(msg, wParam, lParam);
}
