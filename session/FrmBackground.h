#pragma once
// The cover: a topmost full-screen layered window showing the background
// picture over the desktop while locked, with the opening and closing blinds
// and the 50 ms keep-on-top check. Its window is also the hotkey window.
#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/FullScreenWindow.h"
#include "core/LayeredSurface.h"

// What the cover reports to the program that owns it.
class CoverEvents {
 public:
  virtual ~CoverEvents() = default;
  virtual void KeepOnTopTick() = 0;             // Timer1: the lock is to be checked on top
  virtual void UserActivity(bool clicked) = 0;  // a click or a real move on a locked screen
  virtual void CoverFocused() = 0;              // the cover got the keyboard focus
  // The system reported a change of the screens (size, work area, a monitor
  // moved or the cover's own place), or of the DPI (`dpiChanged`).
  virtual void DisplayChanged(bool dpiChanged) = 0;
};

class FrmBackground : public FullScreenWindow {
 public:
  // Form_Initialize and Form_Load: creates the hidden window and its surface
  // and makes it topmost. `events` may be null (nothing is reported).
  static std::unique_ptr<FrmBackground> Create(CoverEvents* events);
  ~FrmBackground() override;

  void IniBackground();     // black, the background picture, push
  void IniEffectShow();     // transparent, the picture, push at alpha 255 (the surface as it is when the picture was let go)
  // Opening blinds over the desktop; with `overShown` over what the cover shows
  // (the see-through first frame of ShowSeeThrough), else over a transparent surface.
  void LockEffectShow(bool overShown = false);
  // Closing blinds. Between frames they answer sent messages; a handler that
  // calls StopUnlockEffect (the owner going away) ends their drawing.
  void UnlockEffectShow();
  void StopUnlockEffect() { unlockEffectStopped_ = true; }
  void UpdateGDIPlus();
  void ExUpdateGDIPlus(uint8_t shwAlpha);
  void RestoreGDIPlus();

  void ShowTopmost();  // show modeless, topmost at (0, 0)
  // Fits the window and its surface to the primary screen as measured now
  // (the screen values); the picture is drawn again by the next IniBackground.
  void FitScreen();
  void ShowBlack();                 // opaque black over all of it, pushed at once
  // Pushes a surface of alpha 1 everywhere: the screen looks as it did (the
  // desktop shows through, darkened by 1/255 at most), but every pixel of the
  // cover takes the mouse, so the screen is covered for input at once. One
  // push and no read of the screen.
  void ShowSeeThrough();
  // The screen-size surface and the copy of the picture are let go while
  // unlocked (the window stays), and made again for the next lock.
  void ReleaseSurface();
  void MakeSurface();
  void EnableTimer1(bool enabled);  // keep-on-top check, 50 ms
  bool Timer1Enabled() const { return timer1On_; }

  void Form_Click();
  void Form_MouseMove();
  void Timer1_Timer();

  // The cover's drawing surface; the blind strips are made for it.
  Gdiplus::Graphics* CoverGraphics() const { return surface_.Graphics(); }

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
  void DrawBackgroundPicture(bool overBlack);

  CoverEvents* events_ = nullptr;
  LayeredSurface surface_;
  BLENDFUNCTION Blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  bool timer1On_ = false;
  bool unlockEffectStopped_ = false;
};
