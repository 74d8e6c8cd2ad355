#include "session/SecondaryCovers.h"

#include <gdiplus.h>

#include <memory>

#include "core/Forms.h"
#include "core/ImageCache.h"
#include "core/Win32Util.h"
#include "session/FrmBackground.h"
#include "session/KeepOnTop.h"

namespace {

constexpr UINT_PTR kKeepOnTopTimer = 1;
constexpr UINT kKeepOnTopMs = 50;

class SecondaryCover : public BaseWindow {
 public:
  static std::unique_ptr<SecondaryCover> Create(const RECT& monitor) {
    std::unique_ptr<SecondaryCover> cover(new SecondaryCover());
    const int w = monitor.right - monitor.left, h = monitor.bottom - monitor.top;
    if (!cover->CreateWindowOf(L"PadlumeSecondaryCover", WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WS_POPUP, L"", monitor.left,
                               monitor.top, w, h)) {
      return nullptr;
    }
    cover->Paint(w, h);
    return cover;
  }
  // The window goes before the members its messages use.
  ~SecondaryCover() override { Destroy(); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_CLOSE:
        return 0;  // only the unlock removes a cover
      case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) return 0;
        break;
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
        if (Forms.Background) Forms.Background->Form_Click();
        return 0;
      case WM_MOUSEMOVE:
        // A move the system sends when a window under a still pointer changes is no activity.
        if (Forms.Background && PointerMovedSinceLastMove()) Forms.Background->Form_MouseMove();
        return 0;
      case WM_TIMER:
        if (wParam == kKeepOnTopTimer) {
          for (HWND cover : SecondaryCoverWindows()) {
            if (ForeignWindowAbove(cover)) {
              RaiseSecondaryCovers();
              break;
            }
          }
          return 0;
        }
        break;
      default:
        break;
    }
    return BaseWindow::HandleMessage(msg, wParam, lParam);
  }

 private:
  SecondaryCover() = default;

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

  int width_ = 0, height_ = 0;
  UniqueMemDc memDc_;
  UniqueBitmap bitmap_;
  std::unique_ptr<SelectedObject> selected_;  // declared last: put back before the DC and the bitmap go
};

std::vector<std::unique_ptr<SecondaryCover>> Covers;

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM lp) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY)) {
    reinterpret_cast<std::vector<RECT>*>(lp)->push_back(info.rcMonitor);
  }
  return TRUE;
}

}  // namespace

void ShowSecondaryCovers() {
  HideSecondaryCovers();
  std::vector<RECT> monitors;
  EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
  for (const RECT& r : monitors) {
    auto cover = SecondaryCover::Create(r);
    if (!cover) continue;
    SetWindowPos(cover->hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Covers.push_back(std::move(cover));
  }
  if (!Covers.empty()) SetTimer(Covers.front()->hwnd(), kKeepOnTopTimer, kKeepOnTopMs, nullptr);
}

void HideSecondaryCovers() {
  // Destroying the windows also ends the timer; the next lock measures the monitors again.
  Covers.clear();
}

void RaiseSecondaryCovers() {
  for (const auto& cover : Covers) {
    SetWindowPos(cover->hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

std::vector<HWND> SecondaryCoverWindows() {
  std::vector<HWND> windows;
  for (const auto& cover : Covers) windows.push_back(cover->hwnd());
  return windows;
}
