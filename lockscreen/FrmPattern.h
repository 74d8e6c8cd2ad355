#pragma once
// The pattern window: a full-screen layered window above the cover on which
// the clock, the date, the panel with its dots, the warning text and the
// drawn pattern appear, and which shows the intrusion alarm.
#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/FullScreenWindow.h"
#include "core/LayeredSurface.h"
#include "core/PatternHash.h"
#include "lockscreen/rules/AlarmRules.h"
#include "lockscreen/rules/GridModel.h"
#include "lockscreen/rules/IdleWatch.h"
#include "lockscreen/rules/PatternKeys.h"

// What the pattern window reports to, and asks of, the program that owns it.
class PatternEvents {
 public:
  virtual ~PatternEvents() = default;
  virtual void UserActivity() = 0;     // a real move or a press on the window
  virtual void PatternAccepted() = 0;  // the right pattern was drawn: unlock
  // The program's side of the alarm, the idle watch and the fade-out.
  virtual AlarmDriver& Alarm() = 0;
  virtual IdleDriver& Idle() = 0;
  virtual FadeDriver& Fade() = 0;
};

class FrmPattern : public FullScreenWindow {
 public:
  // Creates the window (hidden), its surface and its timers (Form_Initialize).
  // Without `events` the window draws and takes input, and reports nothing.
  static std::unique_ptr<FrmPattern> Create(PatternEvents* events);
  ~FrmPattern() override;

  // Drawing.
  void PatternNormal();
  void PatternAction(bool IsPenColor);
  void PatternAlert(int32_t LeftTime);
  void DrawText(std::wstring strText, double x, double y, uint8_t bytFontSize, int32_t bytFontStyle,
                int32_t bytBorderSize);
  void UpdateGDIPlus();
  void ExUpdateGDIPlus(uint8_t shwAlpha);
  void RestoreGDIPlus();

  // Unlock check and alarms. CheckDrawnPattern is the one way a finished
  // pattern goes to the check (the mouse's release, and any other way of
  // entering one): the pattern stays in view for 700 ms while its key is
  // derived on a thread of its own (the window goes on taking messages), and
  // the result is judged when both are done (FinishCheck). CheckSecretPattern
  // is the one place a judged pattern unlocks or counts as wrong (and raises
  // the alert); true when it opens the lock.
  void CheckDrawnPattern();
  bool CheckSecretPattern(bool patternMatches);
  bool Checking() const { return checking_; }
  void ProcessAlertMode(int32_t inMode);
  // A relocked lock goes on with the ended lock's count and siren (ResumeAlarm).
  void ResumeAlarm(const AttemptLog& log);

  // Idle watch.
  void AutoHideLockWindow();

  // Window control used by the lock sequence and the cover. The window and
  // its panel layer are shown, raised, hidden and faded together.
  void ShowTopmostFocused();  // show, topmost at (0, 0), focus
  // Fits the window and its surface to the primary screen as measured now;
  // a drawing in progress is dropped (its dots lay where the grid no longer is).
  void FitScreen();
  // While unlocked the window holds no screen-size picture: ReleaseSurface
  // lets the surface, the layers' surfaces and the kept resting picture go
  // (nothing is drawn until MakeSurface makes them again for the next lock).
  void ReleaseSurface();
  void MakeSurface();
  void Focus();  // foreground and keyboard focus
  void Show() override;
  void MakeTopmost(bool activate = true) override;
  void Hide() override;

  // Timer switches (Timer1..Timer4).
  void EnableTimer(int id, bool enabled);

  // State the other parts read.
  bool IsDrawing = false;
  bool AlarmActive = false;
  int32_t HitDot = -1;
  int32_t LastDot = -1;
  int32_t LastIdle = 0;
  int32_t FailCount = 0;
  int32_t AlarmSeconds = 0;
  int32_t AlarmElapsed = 0;
  bool AlarmToggle = false;
  PatternDraft DrawnPattern;
  std::wstring DateText, TimeText, ShownDateText, ShownTimeText, WeekdayName, AmPmText;

  static constexpr UINT_PTR kTimer1 = 1;  // idle watch, 1000 ms
  static constexpr UINT_PTR kTimer2 = 2;  // clock, 1000 ms
  static constexpr UINT_PTR kTimer3 = 3;  // siren seconds, 1000 ms
  static constexpr UINT_PTR kTimer4 = 4;  // intrusion screen flash, 470 ms
  static constexpr UINT_PTR kCheckShowTimer = 5;  // the checked pattern's 700 ms in view
  static constexpr UINT kCheckDoneMessage = WM_APP + 40;  // the check's thread is done
  // Answered 1 while a finished pattern is being checked, else 0 (the window
  // answers meanwhile: this is how another program knows it was judged).
  static constexpr UINT kCheckingQuery = WM_APP + 41;

  // Event handlers.
  void Form_MouseDown(int Button, int Shift, float X, float Y);
  void Form_MouseMove(int Button, int Shift, float X, float Y);
  void Form_MouseUp(int Button, int Shift, float X, float Y);
  // A key of the pattern (lockscreen/rules/PatternKeys): from the input
  // system while the window has the keyboard, or handed over by the keyboard
  // lock. `Repeat`: the key was already down.
  void Form_KeyDown(int KeyCode, int Shift, bool Repeat = false);
  // The dot under the keyboard's focus ring, 0 while it is hidden.
  int32_t FocusDot() const { return keys_.Focus(); }
  void Timer1_Timer();
  void Timer2_Timer();
  void Timer3_Timer();
  void Timer4_Timer();

  // The window's full-screen surface (premultiplied pixels: the clock, the
  // date, the warning text, the alarm screen), the panel layer's surface (the
  // panel, its dots and the drawn pattern) and where that layer lies, and the
  // constant alpha of the last push, for checks and measurements.
  const LayeredSurface& Canvas() const;
  const LayeredSurface& PanelCanvas() const;
  RECT PanelArea() const;
  bool PanelShown() const;
  HWND PanelWindow() const;
  // While locked, puts the panel layer back where another program hid,
  // minimised, moved or made it see-through (the keep-on-top check).
  void HoldPanelLayer();  // the panel layer and the alarm picture's layer put back where another program moved them
  uint8_t WindowAlpha() const;
  // What the two layers show together at (x, y) (premultiplied): the panel
  // layer over the full-screen surface where it is shown.
  uint32_t ShownPixel(int x, int y) const;
  // Drops what the window remembers between pictures (the static layer and
  // what the screen shows), so the next picture is drawn and pushed in full.
  void ForgetReusedPicture();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  FrmPattern() = default;
  bool Form_Initialize();
  void IniForm();
  void CreateGraphic();
  void DeleteGraphic();
  void CreatePen();
  void DeletePen();
  void CreateGraphicFont(const std::wstring& strFont, uint8_t bytFontSize);
  void DeleteGraphicFont();

  // The picture of PatternNormal / PatternAction: the static layer plus,
  // when `pattern` is set, the drawn pattern in blue or red.
  enum class PatternInk { None, Blue, Red };
  void ComposePicture(PatternInk ink, bool setOpaque);
  void DrawStaticLayer();
  // The rows of the resting surface that are not the resting pixel, kept; and the surface made again from them.
  void KeepTextRows();
  void RestoreStaticLayer();
  void DrawPatternStrokes(bool red);
  bool PlacePanel();  // the panel layer over the panel's rectangle, its surface made
  void DrawAlarmFrame(const std::wstring& title, const std::wstring& countdown, bool red);
  void DrawTextLine(std::wstring& text, double y, uint8_t size, int32_t style, int32_t border);
  void CancelDrag();  // ends a drag unchecked (Esc, lost mouse capture)
  void FinishCheck();  // judges the checked pattern once shown long enough and derived
  void DrawFocusRing();
  void DropKeyboardPattern();  // a mouse press, a refit or the unlock: the keys start again

  PatternEvents* events_ = nullptr;
  bool releasingCapture_ = false;  // the release gives the mouse back itself
  bool checking_ = false;          // a released pattern is being checked
  bool checkShown_ = false;        // ... and has been in view for its 700 ms
  std::unique_ptr<PatternCheck> check_;
  PatternKeys keys_;               // the keyboard's focus ring
  bool drawingByKeys_ = false;     // IsDrawing: the pattern comes from the keys, not a drag
  struct Surface;                  // memory DC, DIB section, GDI+ objects: owned here, defined in FrmPattern.cpp
  std::unique_ptr<Surface> surface_;
};
