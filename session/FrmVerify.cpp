// FrmVerify: "Ovix电脑锁 - 验证用户". The current pattern must be drawn here
// before the settings dialog opens. A wrong pattern is wiped, nothing more.
#include "session/FrmVerify.h"

#include "core/ImageCache.h"
#include "core/PatternHash.h"
#include "core/DialogLayout.h"
#include "core/DialogPicture.h"
#include "core/FocusRing.h"
#include "core/rules/ConfigRecord.h"

namespace {

// Both sizes are in design pixels; Create turns them into a window size at the dialog's DPI, and
// WM_DPICHANGED passes them again to FollowDpiChange.
constexpr int kClientWidth = 356;   // 5340 twips
constexpr int kClientHeight = 405;  // 6075 twips
constexpr int kPanel = kDialogPanelSize;
// Width and height of each dot ring DrawRings draws, in design pixels, so it grows with the DPI
// scale set in CreateGDI.
constexpr int kRing = 37;
constexpr Gdiplus::ARGB kWhite = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kPenColor = 0xFF003FFF;
// In design pixels: the ScaleTransform in CreateGDI widens it with the DPI, so at twice the design
// DPI the line is 38 pixels wide.
constexpr float kPenWidth = 19.0f;
// How long CheckSecretPattern keeps the finished pattern on screen; Sleep blocks the dialog's
// thread, so no input is handled meanwhile.
constexpr DWORD kShowPatternMs = 500;
// Posted to the dialog when the right pattern was drawn: the dialog and its
// picture go only after the picture's mouse handler has returned.
constexpr UINT kPatternVerified = WM_APP + 1;

// Label1, PicVerify and CmdCancel at their design places (twips / 15).
constexpr RECT kLabel1{4, 10, 4 + 349, 10 + 15};
// Only the top-left corner; the picture's size is kPanel on both sides, and Layout scales both.
constexpr POINT kPicVerify{17, 37};
constexpr RECT kCmdCancel{136, 372, 136 + 90, 372 + 23};

// Placed by Layout().
HWND MakeChild(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
  // The id is what WM_COMMAND carries, so the button made with IDCANCEL reaches HandleMessage as
  // LOWORD(wParam) == IDCANCEL.
  return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

// Turns the right and bottom edges into a size, e.g. kCmdCancel becomes 136, 372, 90 wide and 23
// high.
void Place(const DialogLayout& layout, HWND child, const RECT& r) {
  layout.Place(child, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

std::unique_ptr<FrmVerify> FrmVerify::Create(Closed closed) {
  std::unique_ptr<FrmVerify> form(new FrmVerify());
  form->closed_ = std::move(closed);
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  // The DPI is set before the window exists, so the frame size and the centring below are computed
  // for the DPI it will open at.
  form->layout_.SetDpi(DpiForNewDialog(kClientWidth, kClientHeight, style, exStyle));
  const SIZE frame = form->layout_.WindowSize(kClientWidth, kClientHeight, style, exStyle, DpiWhereDialogsOpen());
  const int width = frame.cx, height = frame.cy;
  // Centred on the primary screen, e.g. a 1920-pixel-wide screen and a 370-pixel-wide frame give x
  // = 775.
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  // On failure the unique_ptr drops the half-made form and the caller gets null.
  if (!form->CreateWindowOf(L"PadlumeFrmVerify", exStyle, style, L"Ovix电脑锁 - 验证用户", x, y, width, height, nullptr,
                            nullptr, SharedAppIcon(32), GetSysColorBrush(COLOR_BTNFACE))) {
    return nullptr;
  }
  // Sets the client area to exactly the design size scaled, whatever frame the system actually
  // gave.
  form->layout_.SizeClient(form->hwnd(), kClientWidth, kClientHeight);
  HWND h = form->hwnd();
  SendMessageW(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(SharedAppIcon(16)));
  form->label1_ = MakeChild(h, L"STATIC", L"在进入设置前请先输入你的解锁模式", SS_LEFT, 1);
  form->picVerify_ = PictureBox::Create(h, 2, kPicVerify.x, kPicVerify.y, kPanel, kPanel, false, L"PadlumePicVerify");
  if (!form->picVerify_) return nullptr;
  // The picture is drawn at the dialog's DPI; the hit test works in the
  // 320-pixel design panel.
  FrmVerify* self = form.get();
  // The handlers hold a raw `self`; picVerify_ is a member of the form and is destroyed with it.
  form->picVerify_->MouseDown = [self](int x, int y) {
    self->PicVerify_MouseDown(self->layout_.ToDesign(x), self->layout_.ToDesign(y));
  };
  form->picVerify_->MouseMove = [self](int x, int y) {
    self->PicVerify_MouseMove(self->layout_.ToDesign(x), self->layout_.ToDesign(y));
  };
  form->picVerify_->MouseUp = [self](int, int) { self->PicVerify_MouseUp(); };
  // Enter and Esc stay the dialog's but while a pattern from the keys is drawn.
  form->picVerify_->TakeKeys(
      [self](UINT vk) { return IsPatternKey(vk) && ((vk != VK_RETURN && vk != VK_ESCAPE) || self->drawingByKeys_); },
      [self](UINT vk, bool repeat) { self->PicVerify_KeyDown(vk, repeat); },
      [self](bool focused) { self->PicVerify_Focus(focused); });
  form->cmdCancel_ = MakeChild(h, L"BUTTON", L"取 消", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
  // Layout needs all three children, so it runs after the last one is made.
  form->Layout();

  // Form_Load
  form->IniConfigData();
  // CreateGDI needs the picture's surface, and VerifyPatternNormal draws the empty grid with the
  // Graphics it makes.
  form->CreateGDI();
  form->VerifyPatternNormal();
  return form;
}

FrmVerify::~FrmVerify() {
  // Form_Unload
  drawnPattern_.Reset(PatternGrid::Grid.DotCount());
  ReleaseGDI();
  Destroy();
  // Passing -1 for both sizes asks the system to trim as much of the process's working set as it
  // can.
  SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

void FrmVerify::Layout() {
  layout_.PlaceLabel(label1_, kLabel1.left, kLabel1.top, kLabel1.right - kLabel1.left, kLabel1.bottom - kLabel1.top);
  Place(layout_, cmdCancel_, kCmdCancel);
  picVerify_->Place(layout_.Scale(kPicVerify.x), layout_.Scale(kPicVerify.y), layout_.Scale(kPanel),
                    layout_.Scale(kPanel));
}

void FrmVerify::FollowDpi(uint32_t dpi) {
  layout_.SetDpi(dpi);
  // The Graphics is tied to the picture's surface and its scale, so it is dropped before Layout
  // resizes the picture and made again afterwards.
  ReleaseGDI();
  Layout();
  CreateGDI();
  // Redraws what was showing: the empty grid when no dot is drawn, else the pattern.
  if (PatternDots(drawnPattern_.Dots(), PatternGrid::Grid.DotCount()).empty()) {
    VerifyPatternNormal();
  } else {
    VerifyPatternAction();
  }
}

void FrmVerify::IniConfigData() {
  drawnPattern_.Reset(PatternGrid::Grid.DotCount());
  isDrawing_ = false;
}

bool FrmVerify::CreateGDI() {
  if (!picVerify_ || !picVerify_->Surface()) return false;
  // FromImage can give null; the pen is made regardless, and every drawer checks VerifyGraphics
  // first.
  VerifyGraphics.reset(Gdiplus::Graphics::FromImage(picVerify_->Surface()));
  VerifyPen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(kPenColor), kPenWidth);
  if (VerifyGraphics) {
    VerifyGraphics->SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    VerifyGraphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // Drawn in the design panel's pixels, scaled to the dialog's DPI.
    const float scale = static_cast<float>(layout_.Dpi()) / kDesignDpi;
    VerifyGraphics->ScaleTransform(scale, scale);
  }
  return VerifyGraphics != nullptr;
}

void FrmVerify::ReleaseGDI() {
  VerifyPen.reset();
  VerifyGraphics.reset();
}

void FrmVerify::DrawRings(int slot, const std::vector<int32_t>& dots) {
  for (int32_t k : dots) {
    // Dot numbers index DialogDots directly; the callers pass numbers 1 to DotCount.
    const DotLayout& d = PatternGrid::Grid.DialogDots[k];
    DrawSlotAtDpi(VerifyGraphics.get(), slot, d.Left, d.Top, kRing, kRing, layout_.Dpi());
  }
}

void FrmVerify::VerifyPatternNormal() {
  if (VerifyGraphics) {
    ClearGraphics(VerifyGraphics.get(), kWhite);
    std::vector<int32_t> all;
    for (int k = 1; k <= PatternGrid::Grid.DotCount(); ++k) all.push_back(k);
    DrawRings(kSlotSmallBlueRing, all);
    DrawFocusRing();
    // Flushed synchronously so that Refresh shows the finished drawing.
    VerifyGraphics->Flush(Gdiplus::FlushIntentionSync);
  }
  if (picVerify_) picVerify_->Refresh();
}

void FrmVerify::VerifyPatternAction() {
  if (VerifyGraphics) {
    ClearGraphics(VerifyGraphics.get(), kWhite);
    std::vector<int32_t> all;
    for (int k = 1; k <= PatternGrid::Grid.DotCount(); ++k) all.push_back(k);
    DrawRings(kSlotSmallBlueRing, all);
    // Lines go down first and the red rings after, so each ring sits over the ends of its lines.
    for (const auto& [from, to] : PatternLines(drawnPattern_.Dots(), PatternGrid::Grid.DotCount())) {
      const DotLayout &a = PatternGrid::Grid.DialogDots[from], &b = PatternGrid::Grid.DialogDots[to];
      VerifyGraphics->DrawLine(VerifyPen.get(), a.CenterX, a.CenterY, b.CenterX, b.CenterY);
    }
    DrawRings(kSlotSmallRedRing, PatternDots(drawnPattern_.Dots(), PatternGrid::Grid.DotCount()));
    DrawFocusRing();
    VerifyGraphics->Flush(Gdiplus::FlushIntentionSync);
  }
  if (picVerify_) picVerify_->Refresh();
}

bool FrmVerify::CheckSecretPattern() {
  // The key is derived while the finished pattern stays in view.
  PatternCheck check(Config.Pattern, drawnPattern_.Dots(), PatternGrid::Grid.DotCount(), nullptr, 0);
  Sleep(kShowPatternMs);
  if (check.Matches()) return true;
  // A wrong pattern is only wiped and the empty grid shown; nothing is counted.
  drawnPattern_.Reset(PatternGrid::Grid.DotCount());
  VerifyPatternNormal();
  return false;
}

void FrmVerify::DrawFocusRing() {
  const int32_t dot = keys_.Focus();
  // Focus is 0 while the ring is hidden, so nothing is drawn then.
  if (dot < 1 || dot > PatternGrid::Grid.DotCount()) return;
  const DotLayout& d = PatternGrid::Grid.DialogDots[dot];
  ::DrawFocusRing(VerifyGraphics.get(), static_cast<float>(d.CenterX), static_cast<float>(d.CenterY),
                  kDialogFocusRingRadius, kDialogFocusRingWidth);
}

void FrmVerify::PicVerify_MouseDown(float x, float y) {
  // A press ends a pattern from the keys and hides the ring.
  if (drawingByKeys_ || keys_.Focus() != 0) {
    drawingByKeys_ = false;
    keys_.Hide();
    VerifyPatternNormal();
  }
  drawnPattern_.Reset(PatternGrid::Grid.DotCount());
  // A press outside every dot starts no drag; the pattern stays empty.
  if (HitTestDot(PatternGrid::Grid.DialogDots.data(), PatternGrid::Grid.DotCount(), x, y) == -1) return;
  isDrawing_ = true;
  // With no last dot, the MouseMove call enters the pressed dot as the first of the pattern.
  drawnPattern_.SetLastDot(-1);
  PicVerify_MouseMove(x, y);
}

void FrmVerify::PicVerify_MouseMove(float x, float y) {
  if (!isDrawing_ || drawingByKeys_) return;
  hitDot_ = HitTestDot(PatternGrid::Grid.DialogDots.data(), PatternGrid::Grid.DotCount(), x, y);
  // Enter reports a change only when a dot was added, so a move within a dot or between dots
  // redraws nothing.
  if (drawnPattern_.Enter(hitDot_)) VerifyPatternAction();
}

void FrmVerify::PicVerify_MouseUp() {
  if (!isDrawing_) return;
  isDrawing_ = false;
  // A wrong pattern needs nothing more here: CheckSecretPattern has already wiped it and redrawn
  // the empty grid.
  if (CheckSecretPattern()) PostMessageW(hwnd_, kPatternVerified, 0, 0);
}

// The keys of lockscreen/rules/PatternKeys; Enter ends the pattern as a release does.
void FrmVerify::PicVerify_KeyDown(UINT vk, bool repeat) {
  if (isDrawing_ && !drawingByKeys_) {
    // A key ends a drag unchecked; Esc does only that.
    isDrawing_ = false;
    drawnPattern_.Reset(PatternGrid::Grid.DotCount());
    VerifyPatternNormal();
    if (vk == VK_ESCAPE) return;
  }
  // A pattern from the keys starts empty unless one is already being drawn.
  if (!isDrawing_) drawnPattern_.Reset(PatternGrid::Grid.DotCount());
  switch (keys_.Press(vk, repeat, PatternGrid::Grid.GridDim, drawnPattern_)) {
    case PatternKeyResult::Ignored:
      return;
    case PatternKeyResult::Finished:
      drawingByKeys_ = false;
      // isDrawing_ is set so that PicVerify_MouseUp passes its guard and checks the pattern as a
      // release would.
      isDrawing_ = true;
      PicVerify_MouseUp();
      return;
    case PatternKeyResult::Changed:
      break;
  }
  // The keys keep the drawing while at least one dot is in the pattern; with none left the empty
  // grid comes back.
  drawingByKeys_ = isDrawing_ = drawnPattern_.Count() > 0;
  if (drawingByKeys_) {
    VerifyPatternAction();
  } else {
    VerifyPatternNormal();
  }
}

// Reached from the keyboard (Tab), the picture shows its ring at once; a
// click shows none. Leaving it drops a pattern from the keys.
void FrmVerify::PicVerify_Focus(bool focused) {
  if (focused) {
    // A negative GetKeyState means the button is down; with both up, the focus came from the
    // keyboard and the ring is shown.
    if (GetKeyState(VK_LBUTTON) >= 0 && GetKeyState(VK_RBUTTON) >= 0 && keys_.Show(PatternGrid::Grid.GridDim))
      VerifyPatternNormal();
    return;
  }
  // Losing the focus drops a pattern from the keys, but not a mouse drag.
  if (drawingByKeys_) {
    drawingByKeys_ = isDrawing_ = false;
    drawnPattern_.Reset(PatternGrid::Grid.DotCount());
  }
  keys_.Hide();
  VerifyPatternNormal();
}

LRESULT FrmVerify::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case kPatternVerified:
      // The form is gone on return.
      if (closed_) closed_(true);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        // CmdCancel_Click (also Esc): unload. The form is gone on return.
        if (closed_) closed_(false);
        return 0;
      }
      break;
    case WM_CLOSE:
      if (closed_) closed_(false);
      return 0;
    case WM_DPICHANGED:
      // FollowDpiChange gives the new DPI, and FollowDpi lays the dialog out and redraws it at
      // that DPI.
      FollowDpi(FollowDpiChange(hwnd_, wParam, lParam, kClientWidth, kClientHeight));
      return 0;
    default:
      break;
  }
  // Every other message, and a command other than IDCANCEL, takes the base window's handling.
  return BaseWindow::HandleMessage(msg, wParam, lParam);
}
