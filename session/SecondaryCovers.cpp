#include "session/SecondaryCovers.h"

#include <gdiplus.h>

#include <memory>

#include "core/ImageCache.h"
#include "core/Win32Util.h"
#include "session/FrmBackground.h"
#include "session/KeepOnTop.h"

namespace {
constexpr UINT_PTR kKeepOnTopTimer = 1;
constexpr UINT kKeepOnTopMs = 50;
}  // namespace

class SecondaryCover : public FullScreenWindow {
 public:
  static std::unique_ptr<SecondaryCover> Create(const RECT& monitor, SecondaryCovers& owner, CoverEvents* events) {
    std::unique_ptr<SecondaryCover> cover(new SecondaryCover(owner, events));
    if (!cover->CreateFullScreen(L"PadlumeSecondaryCover", monitor, false)) return nullptr;
    cover->Paint(monitor.right - monitor.left, monitor.bottom - monitor.top);
    return cover;
  }
  // The window goes before the members its messages use.
  ~SecondaryCover() override { Destroy(); }

  // Drawn again: the background picture came after the cover was shown.
  void Repaint() {
    selected_.reset();
    memDc_.reset();
    bitmap_.reset();
    Paint(width_, height_);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        if (memDc_) {
          BitBlt(dc, 0, 0, width_, height_, memDc_.get(), 0, 0, SRCCOPY);
        } else {
          FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        EndPaint(hwnd_, &ps);
        return 0;
      }
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;  // the pattern window keeps the focus
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        // A click anywhere on the locked screens brings the pattern window back.
        if (events_) events_->UserActivity(true);
        return 0;
      case WM_MOUSEMOVE:
        // A move the system sends when a window under a still pointer changes is no activity.
        if (events_ && PointerMovedSinceLastMove()) events_->UserActivity(false);
        return 0;
      case WM_TIMER:
        if (wParam == kKeepOnTopTimer) {
          if (owner_.ForeignWindowAboveAny()) owner_.Raise();
          return 0;
        }
        break;
      default:
        break;
    }
    return FullScreenWindow::HandleMessage(msg, wParam, lParam);
  }

 private:
  SecondaryCover(SecondaryCovers& owner, CoverEvents* events) : owner_(owner), events_(events) {}

  // The background picture stretched over the monitor, drawn once per lock.
  void Paint(int w, int h) {
    width_ = w;
    height_ = h;
    WindowDc screen(nullptr);
    memDc_.reset(CreateCompatibleDC(screen.get()));
    bitmap_.reset(CreateCompatibleBitmap(screen.get(), w, h));
    if (!memDc_ || !bitmap_) {
      memDc_.reset();
      return;
    }
    selected_ = std::make_unique<SelectedObject>(memDc_.get(), bitmap_.get());
    RECT all{0, 0, w, h};
    FillRect(memDc_.get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Gdiplus::Image* picture = ImageCache.Images[kSlotBackground].get();
    if (picture) {
      Gdiplus::Graphics g(memDc_.get());
      g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
      // Mirrored edges: without them the bicubic filter fades the border to black.
      Gdiplus::ImageAttributes edges;
      edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
      g.DrawImage(picture, Gdiplus::Rect(0, 0, w, h), 0, 0, static_cast<INT>(picture->GetWidth()),
                  static_cast<INT>(picture->GetHeight()), Gdiplus::UnitPixel, &edges);
    }
  }

  SecondaryCovers& owner_;
  CoverEvents* events_;
  int width_ = 0, height_ = 0;
  UniqueMemDc memDc_;
  UniqueBitmap bitmap_;
  std::unique_ptr<SelectedObject> selected_;  // declared last: put back before the DC and the bitmap go
};

namespace {

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM lp) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY)) {
    reinterpret_cast<std::vector<RECT>*>(lp)->push_back(info.rcMonitor);
  }
  return TRUE;
}

}  // namespace

SecondaryCovers::SecondaryCovers(CoverEvents* events) : events_(events) {}

SecondaryCovers::~SecondaryCovers() = default;

void SecondaryCovers::Show() {
  Hide();
  std::vector<RECT> monitors;
  EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
  for (const RECT& r : monitors) {
    auto cover = SecondaryCover::Create(r, *this, events_);
    if (!cover) continue;
    cover->MakeTopmost(false);
    covers_.push_back(std::move(cover));
  }
  if (!covers_.empty()) SetTimer(covers_.front()->hwnd(), kKeepOnTopTimer, kKeepOnTopMs, nullptr);
}

void SecondaryCovers::Hide() {
  // Destroying the windows also ends the timer; the next lock measures the monitors again.
  covers_.clear();
}

void SecondaryCovers::Repaint() {
  for (const auto& cover : covers_) cover->Repaint();
}

void SecondaryCovers::Raise() {
  for (const auto& cover : covers_) cover->MakeTopmost(false);
}

bool SecondaryCovers::ForeignWindowAboveAny() const {
  for (const auto& cover : covers_) {
    if (ForeignWindowAbove(cover->hwnd())) return true;
  }
  return false;
}

std::vector<HWND> SecondaryCovers::Windows() const {
  std::vector<HWND> windows;
  for (const auto& cover : covers_) windows.push_back(cover->hwnd());
  return windows;
}
