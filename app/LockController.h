#pragma once
// The lock: owns the cover, the pattern window and the covers of the other
// monitors, carries out the lock and unlock sequence, and is the program's
// side of what those windows report (user activity, the right pattern, the
// keep-on-top tick) and of the alarm and the idle watch.
#include <memory>
#include <optional>

#include "app/AwayLock.h"
#include "core/BackgroundLoad.h"
#include "lockscreen/FrmPattern.h"
#include "session/DisplayChangeCover.h"
#include "session/FrmBackground.h"
#include "session/SecondaryCovers.h"
#include "session/ShellControl.h"
#include "session/rules/DisplayLayout.h"

class LockController : public CoverEvents, public PatternEvents {
 public:
  // Loads the cover and the pattern window, hidden. Null when a window could not be made.
  static std::unique_ptr<LockController> Create();
  ~LockController() override;
  LockController(const LockController&) = delete;
  LockController& operator=(const LockController&) = delete;

  FrmBackground& Cover() const { return *cover_; }
  FrmPattern& Pattern() const { return *pattern_; }
  SecondaryCovers& OtherCovers() { return others_; }

  // The one sequence that locks (Lock true) and unlocks (Lock false).
  // NoEffect suppresses the opening blinds; it is not read when unlocking.
  void LockScreen(bool Lock, bool NoEffect);
  // Fits the lock to the screens when they changed since it was last fitted:
  // screen values, the background scaled anew (every picture, when the DPI
  // changed), the cover and the pattern window, the other monitors' covers;
  // while locked, drawn again on top.
  void FitDisplayIfChanged();
  // Unlocked, the lock holds no picture at screen size: the background, the
  // blind strips, the windows' surfaces and the lock screen's small pictures
  // go (at start-up and after each unlock) and are made again when locking.
  void ReleaseLockPictures();
  // The owner is away (session/rules/AwayLock): lock at once, before this
  // returns the cover's first frame is on every monitor and the shell windows
  // are hidden. True when the message was one of those notifications.
  bool AwayMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void Away(AwayEvent event);
  // The next lock is a relock: it goes on with the attempt log of the ended
  // lock (its count, its siren); none: it starts a new one.
  void GoOnWith(const std::optional<AttemptLog>& log) { carried_ = log; }
  // The policy values are no longer held (the exit puts them back itself).
  void StopHoldingPolicies() { policyWatch_.Stop(); }

  // What the cover and the covers of the other monitors report.
  void KeepOnTopTick() override;
  void UserActivity(bool clicked) override;
  void CoverFocused() override;
  void DisplayChanged(bool dpiChanged) override;
  // What the pattern window reports and asks.
  void UserActivity() override { UserActivity(false); }
  void PatternAccepted() override;
  AlarmDriver& Alarm() override;
  IdleDriver& Idle() override;
  FadeDriver& Fade() override;

 private:
  LockController();
  class Drivers;  // the sequence's, the alarm's and the idle watch's steps on the real windows
  // Starts the background on its worker and makes the windows' surfaces.
  void MakeLockPictures();
  // The background from its worker into the cache (waiting for it a bounded
  // time, or only when it is done) and onto the other monitors' covers,
  // shown without it. False when none was taken.
  bool TakeBackground(bool wait);
  // The attempt log: begun with the lock (carried over, its alarm resumed,
  // at a relock), kept for the guard at every change with the pattern
  // window's alarm state, told to the owner and ended after the unlock.
  void BeginAttemptLog();
  void KeepAttemptLog();
  void TellAttempts();
  // Once the cover shows the background, the picture itself is let go when
  // its kept copy can give it back at once (a display change or the next
  // lock reads it): the cover's surface holds it meanwhile.
  void LetGoOfShownBackground();
  std::unique_ptr<Drivers> drivers_;
  std::unique_ptr<FrmBackground> cover_;
  std::unique_ptr<FrmPattern> pattern_;
  SecondaryCovers others_{this};
  DisplayLayout fitted_;
  DisplayChangeCover displayChangeCover_;  // while locked: black over a changed screen until the lock fits it
  BackgroundLoad background_;
  PolicyWatch policyWatch_;  // while locked: the policy values set back when another program changes them
  std::unique_ptr<AwayNotifications> away_;
  bool relockAfterUnlock_ = false;  // the owner went away during an unlock: it ends covered and locks again
  bool lockEffect_ = false;         // the lock under way opens with the blinds
  bool coverShowsDesktop_ = false;  // its cover showed the desktop first: the blinds open over that
  AttemptLog attempts_;                 // of the lock under way
  std::optional<AttemptLog> carried_;   // for the next lock, a relock
  bool noticeShown_ = false;            // the last unlock told the owner of wrong patterns
};

// LockScreen on the program's lock; nothing while it is not loaded.
void LockScreen(bool Lock, bool NoEffect);
