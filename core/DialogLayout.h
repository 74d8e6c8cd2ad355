#pragma once
// Dialogs are designed at 96 DPI: every control has its rectangle in design
// pixels. A DialogLayout places those rectangles at the DPI of the monitor
// the dialog stands on (each edge scaled by dpi / 96, so that controls that
// meet at 96 DPI still meet, and at 96 DPI every control stays exactly at its
// design place) and gives the controls the dialog font of that DPI. A dialog
// lays itself out once when it opens and again on WM_DPICHANGED.
#include <windows.h>

#include <cstdint>

#include "core/rules/DpiScale.h"

class DialogLayout {
 public:
  explicit DialogLayout(uint32_t dpi = kDesignDpi) : dpi_(dpi == 0 ? kDesignDpi : dpi) {}
  uint32_t Dpi() const { return dpi_; }
  void SetDpi(uint32_t dpi) { dpi_ = dpi == 0 ? kDesignDpi : dpi; }

  // A design length at this DPI.
  int Scale(int length96) const { return ScaleForDpi(length96, dpi_); }
  // A length in pixels at this DPI back in design pixels (for a design
  // length measured at this DPI, such as a text's height).
  int Unscale(int pixels) const;
  // A point of a picture drawn at this DPI in design coordinates.
  float ToDesign(int pixels) const { return static_cast<float>(pixels) * kDesignDpi / static_cast<float>(dpi_); }

  // The design rectangle at this DPI.
  RECT ScaledRect(int x, int y, int width, int height) const;
  // Moves `child` to its design rectangle at this DPI and gives it the
  // dialog font of this DPI (`font` when given instead).
  void Place(HWND child, int x, int y, int width, int height, HFONT font = nullptr) const;
  // A one-line label: placed as Place does, widened and made taller where
  // its text in the font of this DPI needs more (a font does not grow
  // exactly by dpi / 96).
  void PlaceLabel(HWND label, int x, int y, int width, int height) const;
  // A label whose text breaks into lines at words: placed as Place does,
  // made taller where the wrapped text needs more.
  void PlaceWrappedLabel(HWND label, int x, int y, int width, int height) const;
  // The height, in design pixels rounded up, of `text` word-wrapped into
  // `width96` design pixels, measured in the dialog font of this DPI.
  int WrappedTextHeight(const wchar_t* text, int width96) const;

  // The window size whose client area is the design size at this DPI, with
  // the frame a window has at `frameDpi` (the DPI of its monitor; 0: this DPI).
  SIZE WindowSize(int clientWidth96, int clientHeight96, DWORD style, DWORD exStyle, uint32_t frameDpi = 0) const;
  // Sizes `window`, its top left corner kept, so that its client area is the
  // design size at this DPI (with the frame the window has).
  void SizeClient(HWND window, int clientWidth96, int clientHeight96) const;

 private:
  uint32_t dpi_;
};

// The DPI to lay out a dialog at on a monitor of `dpi` with the given work
// area: the monitor's DPI, or where the dialog would not fit the work area
// at it, the largest DPI down to 96 at which it fits.
uint32_t DpiThatFits(uint32_t dpi, const RECT& workArea, int clientWidth96, int clientHeight96, DWORD style,
                     DWORD exStyle);

// The DPI of the monitor a dialog opens on (the centre of the primary
// monitor's work area, where the dialogs open).
uint32_t DpiWhereDialogsOpen();

// The DPI a new dialog is laid out at: that of the monitor it opens on, as
// far as the dialog fits that monitor's work area (DpiThatFits).
uint32_t DpiForNewDialog(int clientWidth96, int clientHeight96, DWORD style, DWORD exStyle);

// The work area of the monitor dialogs open on.
RECT WorkAreaWhereDialogsOpen();

// The window rectangle of a dialog whose client area is the design size at
// the layout's DPI, centred in the work area where dialogs open.
RECT CentredDialogRect(const DialogLayout& layout, int clientWidth96, int clientHeight96, DWORD style, DWORD exStyle);

// WM_DPICHANGED: moves the window to the top left corner the system
// suggests, sized so that its client area is the design size at the new DPI
// (the frame as the window has it), and returns the new DPI to lay the
// dialog out at.
uint32_t FollowDpiChange(HWND window, WPARAM wParam, LPARAM lParam, int clientWidth96, int clientHeight96);
