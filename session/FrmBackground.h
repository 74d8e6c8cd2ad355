#pragma once
// The cover: a topmost full-screen layered window showing the background
// picture over the desktop while locked, with the opening and closing blinds
// and the 50 ms keep-on-top check. Its window is also the hotkey window.
#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/LayeredSurface.h"
#include "core/Win32Util.h"

class FrmBackground : public BaseWindow {
 public:
  // Form_Initialize and Form_Load: creates the hidden window and its surface,
  // installs the hotkeys on it and makes it topmost.
  static std::unique_ptr<FrmBackground> Create();
  ~FrmBackground() override;

  void IniBackground();     // black, the background picture, push
  void IniEffectShow();     // transparent, the picture, push at alpha 255
  void LockEffectShow();    // opening blinds
  void UnlockEffectShow();  // closing blinds
  void UpdateGDIPlus();
  void ExUpdateGDIPlus(uint8_t shwAlpha);
  void RestoreGDIPlus();

  void ShowTopmost();  // show modeless, topmost at (0, 0)
  void MakeTopmost();  // SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE)
  void Hide();
  void EnableTimer1(bool enabled);  // keep-on-top check, 50 ms
  bool Timer1Enabled() const { return timer1On_; }

  void Form_Click();
  void Form_MouseMove();
  void Timer1_Timer();

  // The cover's surface (premultiplied pixels), for checks.
  const LayeredSurface& Surface() const { return surface_; }

  static constexpr UINT_PTR kTimer1 = 1;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  FrmBackground() = default;
  void CreateGraphic();
  void DeleteGraphic();
  void IniForm();
  void Form_Load();
  void FocusPatternWindow();
  void DrawBackgroundPicture(bool overBlack);

  // The background picture in premultiplied pixels, kept while ImageCache
  // slot 0 keeps its generation: the resting picture is then a memory copy.
  std::vector<uint32_t> backgroundPixels_;
  uint32_t backgroundGeneration_ = 0;

  LayeredSurface surface_;
  BLENDFUNCTION Blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  SIZE WindowSize{0, 0};
  POINT SourcePoint{0, 0};
  bool timer1On_ = false;
};

// The cover's drawing surface; the blind strips are made for it.
extern Gdiplus::Graphics* CoverGraphics;
