#include "app/LockController.h"

#include "app/Forms.h"
#include "app/Guard.h"
#include "app/ModHook.h"
#include "app/ModMain.h"
#include "app/ModSysTray.h"
#include "core/ConfigFile.h"
#include "core/ModDraw.h"
#include "core/Win32Util.h"
#include "core/rules/LockState.h"
#include "core/ImageCache.h"
#include "session/DisplayWatch.h"
#include "session/KeepOnTop.h"
#include "session/ModAdjustPrivilege.h"
#include "session/ModFunction.h"
#include "session/ModHookKeys.h"
#include "session/PowerState.h"
#include "session/ShellControl.h"
#include "session/rules/LockSequence.h"

namespace {

constexpr int64_t kUnixEpochInFileTime = 116444736000000000LL;  // 1970-01-01 in 100 ns units since 1601

int64_t UnixSecondsNow() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const int64_t ticks = static_cast<int64_t>(static_cast<uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime);
  return (ticks - kUnixEpochInFileTime) / 10000000;
}

LocalMinute MinuteOf(const SYSTEMTIME& t) { return LocalMinute{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute}; }

// The local time of a moment in seconds since 1970 (UTC); none for an unknown or impossible one.
std::optional<LocalMinute> LocalMinuteOf(int64_t unixSeconds) {
  if (unixSeconds <= 0 || unixSeconds > 253402300799LL) return std::nullopt;  // after 9999-12-31
  const uint64_t ticks = static_cast<uint64_t>(unixSeconds * 10000000 + kUnixEpochInFileTime);
  const FILETIME utc{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME universal{}, local{};
  if (!FileTimeToSystemTime(&utc, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
    return std::nullopt;
  return MinuteOf(local);
}

}  // namespace

class LockController::Drivers : public LockDriver, public AlarmDriver, public IdleDriver, public FadeDriver {
 public:
  explicit Drivers(LockController& lock) : lock_(lock) {}

  // ---- the lock sequence
  // With the opening blinds still waiting for the background, the first
  // frame lets the desktop show through at alpha 1: the screen is covered
  // for input at once and looks the same until the blinds open over it.
  void ShowCover() override {
    lock_.coverShowsDesktop_ = lock_.lockEffect_ && lock_.background_.Pending();
    lock_.cover_->ShowTopmost();
    if (lock_.coverShowsDesktop_) lock_.cover_->ShowSeeThrough();
    lock_.others_.Show();
  }
  void EnableCoverTimer(bool enabled) override { lock_.cover_->EnableTimer1(enabled); }
  // The opening blinds are cut from the background: it is waited for.
  void BuildBlindStrips() override {
    lock_.TakeBackground(true);
    ::BuildBlindStrips();
  }
  void PumpMessages() override { PumpPendingMessages(); }
  void LockEffectShow() override { lock_.cover_->LockEffectShow(lock_.coverShowsDesktop_); }
  // Black while the background is still being made; the keep-on-top tick shows it once it is there.
  void IniBackground() override {
    lock_.TakeBackground(false);
    lock_.cover_->IniBackground();
  }
  // An unlock the owner went away during leaves the shell windows hidden for the lock that follows it.
  void HideShellWindows(bool hide) override {
    if (!hide && lock_.relockAfterUnlock_) return;
    ::HideShellWindows(hide);
  }
  void SetKeyboardHook(bool enable, bool lockAll) override { ::SetKeyboardHook(enable, lockAll); }
  // Held against other programs from the moment they are set; the watch
  // stops before the values are put back.
  void ApplyLockPolicies() override {
    ::ApplyLockPolicies();
    lock_.policyWatch_.Start();
  }
  void ClearLockPolicies() override {
    lock_.policyWatch_.Stop();
    ::ClearLockPolicies();
  }
  void ShowPatternWindow() override {
    lock_.pattern_->ShowTopmostFocused();
    lock_.pattern_->PatternNormal();
  }
  void HangUpConnections() override { ::HangUpConnections(); }
  void HidePatternWindow() override { lock_.pattern_->Hide(); }
  void IniEffectShow() override {
    lock_.TakeBackground(true);
    lock_.cover_->IniEffectShow();
  }
  void MakeCoverTopmost() override { lock_.cover_->MakeTopmost(); }
  void PrepareUnlockEffect() override {
    ComputeBlindOffsets();
    BuildClearStrip();
  }
  void UnlockEffectShow() override {
    if (!lock_.relockAfterUnlock_) lock_.cover_->UnlockEffectShow();
  }
  void HideCover() override {
    if (lock_.relockAfterUnlock_) return;
    lock_.cover_->Hide();
    lock_.others_.Hide();
  }

  // ---- shared by the sequence, the alarm and the idle watch
  int32_t GetIdleSeconds() override { return ::GetIdleSeconds(); }
  // The siren's start and the fade-out wait here: the guard, asking the lock
  // whether it answers, sees a lock at work, not a frozen one.
  void Sleep(int ms) override { SleepAnsweringSentMessages(ms > 0 ? static_cast<DWORD>(ms) : 0); }
  int64_t NowMs() override { return clock_.NowMs(); }

  // ---- the alarm
  void EnableSirenTimers(bool enabled) override {
    lock_.pattern_->EnableTimer(static_cast<int>(FrmPattern::kTimer3), enabled);
    lock_.pattern_->EnableTimer(static_cast<int>(FrmPattern::kTimer4), enabled);
  }
  void PlayAlarmSound() override { ::PlayAlarmSound(); }
  void StopAlarmSound() override { ::StopAlarmSound(); }
  void LockComputer() override { ::LockComputer(); }
  void QuickShutdown() override { ::QuickShutdown(); }
  void SaveConfig() override { ::SaveConfig(Paths::ConfigFilePath); }
  void PatternNormal() override { lock_.pattern_->PatternNormal(); }
  void WrongPatternCounted() override {
    CountWrongPattern(lock_.attempts_, UnixSecondsNow());
    lock_.KeepAttemptLog();
  }
  void AlertRaised() override {
    lock_.attempts_.AlarmRaised = true;
    lock_.KeepAttemptLog();
  }
  void SirenProgressed() override { lock_.KeepAttemptLog(); }

  // ---- the idle watch and the fade-out
  void AutoHideLockWindow() override { lock_.pattern_->AutoHideLockWindow(); }
  void LockScreen() override { lock_.LockScreen(true, false); }
  void TurnMonitorOff() override { ::TurnMonitorOff(lock_.pattern_->hwnd()); }
  bool DisplayHeld() override { return CurrentPowerState().DisplayHeld(); }
  void AutoLockWaits(bool) override { ShowTrayTip(); }
  void SetWindowAlpha(uint8_t alpha) override { lock_.pattern_->ExUpdateGDIPlus(alpha); }

 private:
  LockController& lock_;
  SystemEffectClock clock_;
};

LockController::LockController() : drivers_(std::make_unique<Drivers>(*this)) {}

LockController::~LockController() {
  displayChangeCover_.Stop();
  // The hotkeys taken on the cover go with it: their global atoms would
  // otherwise outlive the program.
  if (cover_ && Hotkeys::HotkeyWindow && Hotkeys::HotkeyWindow == cover_->hwnd()) RemoveHotkeys();
  // The other monitors' covers, then the pattern window, then the cover: each
  // reports to this object while it exists.
  others_.Hide();
  pattern_.reset();
  cover_.reset();
}

std::unique_ptr<LockController> LockController::Create() {
  std::unique_ptr<LockController> lock(new LockController());
  lock->cover_ = FrmBackground::Create(lock.get());
  lock->pattern_ = FrmPattern::Create(lock.get());
  if (!lock->cover_ || !lock->pattern_) return nullptr;
  lock->fitted_ = CurrentDisplayLayout();
  lock->away_ = std::make_unique<AwayNotifications>(lock->cover_->hwnd(), CurrentPowerState().ModernStandby());
  return lock;
}

void LockController::LockScreen(bool Lock, bool NoEffect) {
  if (Lock && !LockState.IsLocked && !LockState.LockTransition) {
    FitDisplayIfChanged();
    MakeLockPictures();
    lockEffect_ = !NoEffect && Config.Effects != 0;
    BeginAttemptLog();
  }
  // An unlock under way is no lock in place either: its effects may keep the
  // program from answering the guard for a while.
  if (Lock || LockState.IsLocked) ReportLockToGuard(true, false);
  RunLockSequence(Lock, NoEffect, LockOptionsOf(Config), LockState, *drivers_);
  if (!Lock && relockAfterUnlock_ && !LockState.IsLocked && !LockState.LockTransition) {
    // The cover never left the screen: the lock that follows shows no desktop.
    relockAfterUnlock_ = false;
    LockScreen(true, true);
    return;
  }
  if (LockState.IsLocked && !LockState.LockTransition) LetGoOfShownBackground();
  if (LockState.IsLocked) {
    displayChangeCover_.Start(cover_->hwnd(), fitted_);
  } else {
    displayChangeCover_.Stop();
  }
  ReportLockToGuard(LockState.IsLocked || LockState.LockTransition, LockState.IsLocked && !LockState.LockTransition);
  if (!Lock && !LockState.IsLocked && !LockState.LockTransition) {
    ReleaseLockPictures();
    TellAttempts();
    ShowHeldMessages();  // what came while locked, now that nothing of the lock is on the screen
  }
}

bool LockController::AwayMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  const std::optional<AwayEvent> event = AwayEventOf(msg, wParam, lParam);
  if (!event) return false;
  Away(*event);
  return true;
}

void LockController::Away(AwayEvent event) {
  if (ProgramExiting()) return;
  switch (AwayLockAction(event, CurrentPowerState().ModernStandby(), LockState)) {
    case AwayAction::Nothing:
      break;
    case AwayAction::Lock:
      // No blinds: the computer may sleep as soon as this returns.
      LockScreen(true, true);
      break;
    case AwayAction::LockAfterUnlock:
      // The desktop the unlock was uncovering is covered again at once; the
      // unlock ends without showing it, and the lock follows.
      relockAfterUnlock_ = true;
      cover_->StopUnlockEffect();
      cover_->ShowBlack();
      cover_->MakeTopmost();
      others_.Show();
      others_.Raise();
      ::HideShellWindows(true);
      break;
  }
}

void LockController::BeginAttemptLog() {
  // The last unlock's notice does not stay over the new lock.
  if (noticeShown_) ShowTrayBalloon(L"", L"");
  noticeShown_ = false;
  const bool relock = carried_.has_value();
  attempts_ = relock ? *carried_ : AttemptLog{};
  carried_.reset();
  ReportAttemptsToGuard(attempts_);
  // The count and the siren go on at once (the guard's cover is up meanwhile).
  if (relock) pattern_->ResumeAlarm(attempts_);
}

void LockController::KeepAttemptLog() {
  TakeAlarmState(attempts_, AlarmFields{pattern_->FailCount, pattern_->AlarmSeconds, pattern_->AlarmElapsed,
                                        pattern_->AlarmActive});
  ReportAttemptsToGuard(attempts_);
}

void LockController::TellAttempts() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const std::wstring notice = AttemptsNotice(attempts_, LocalMinuteOf(attempts_.LastWrongTime), MinuteOf(now));
  attempts_ = AttemptLog{};
  if (notice.empty()) return;
  ShowTrayBalloon(kAppTitle, notice);
  noticeShown_ = true;
}

void LockController::MakeLockPictures() {
  if (!ImageCache.Images[kSlotBackground] && !background_.Pending())
    background_.Start(BackgroundPicturePath(), ScreenValues::ScreenWidthPx, ScreenValues::ScreenHeightPx);
  cover_->MakeSurface();
  pattern_->MakeSurface();  // first: the lock screen's pictures are cached for its surface
  LoadLockScreenImages();
}

void LockController::ReleaseLockPictures() {
  background_.Cancel();
  ReleaseImageSlot(kSlotBackground);
  ReleaseLockScreenImages();
  FreeBlindStrips();
  cover_->ReleaseSurface();
  pattern_->ReleaseSurface();
  // What the lock touched leaves the working set too.
  SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

void LockController::LetGoOfShownBackground() {
  const auto* picture = dynamic_cast<const PixelPicture*>(ImageCache.Images[kSlotBackground].get());
  if (picture && picture->Kept && !background_.Pending()) ReleaseImageSlot(kSlotBackground);
}

bool LockController::TakeBackground(bool wait) {
  // A lock with the effects waits this long for the background before its
  // blinds open over black; the picture follows when made (the keep-on-top tick).
  constexpr DWORD kBackgroundWaitMs = 5000;
  if (!background_.Finish(wait ? kBackgroundWaitMs : 0)) return false;
  others_.Repaint();
  return true;
}

void LockController::FitDisplayIfChanged() {
  const DisplayLayout now = CurrentDisplayLayout();
  if (!NeedsRefit(fitted_, now)) return;
  const bool remakeEveryPicture = DpiChanged(fitted_, now);
  fitted_ = now;
  const bool locked = LockState.IsLocked;
  InitScreenMetrics();  // screen values, grid, alarm picture place
  // The windows first, so the new screen is covered at once (black), then
  // the pictures that depend on its size: the background and the panel.
  cover_->FitScreen();
  pattern_->FitScreen();
  if (locked) {
    cover_->ShowBlack();
    others_.Hide();
    others_.Show();
    cover_->MakeTopmost();
    pattern_->MakeTopmost();
    others_.Raise();
  }
  background_.Cancel();
  if (remakeEveryPicture) LoadDialogImages();
  if (!locked) {
    // Between locks the lock's pictures and surfaces are made by the next lock, for the new layout.
    ReleaseLockPictures();
  } else {
    ReloadBackground(kSlotBackground);
    others_.Repaint();
    LoadLockScreenPictures();  // the panel, the rings and the alarm pictures for the new size and DPI
    if (Config.Effects != 0) ::BuildBlindStrips();
    cover_->IniBackground();
    LetGoOfShownBackground();
    if (!pattern_->AlarmActive) pattern_->PatternNormal();
    pattern_->Focus();
  }
  displayChangeCover_.Fitted(fitted_);
}

void LockController::KeepOnTopTick() {
  // Only a locked screen is kept on top (a tick that arrives during or after
  // the unlock would bring the hidden pattern window the keyboard).
  if (!LockState.IsLocked) return;
  // With the display-change watch running, a change reaches the cover as WM_DISPLAYCHANGE at once; reading the
  // layout here too, 20 times a second, would only add to the cost of an idle lock.
  if (!displayChangeCover_.Window()) FitDisplayIfChanged();
  // Locked without the blinds, the cover showed black until the background was made.
  if (TakeBackground(false)) {
    cover_->IniBackground();
    LetGoOfShownBackground();
  }
  if (!LockState.LockTransition) {
    // The keyboard hook's thread must still run, and the lock windows must
    // still be shown: another program may have hidden or minimised them.
    EnsureKeyboardHook();
    pattern_->HoldPanelLayer();
    if (cover_->TakeBackLayering()) cover_->UpdateGDIPlus();
    if (pattern_->TakeBackLayering()) pattern_->UpdateGDIPlus();
    HWND cover = cover_->hwnd(), pattern = pattern_->hwnd();
    bool hidden = !IsWindowVisible(cover) || IsIconic(cover) || !IsWindowVisible(pattern) || IsIconic(pattern);
    for (HWND other : others_.Windows()) hidden = hidden || !IsWindowVisible(other) || IsIconic(other);
    if (hidden) {
      for (HWND w : {cover, pattern}) {
        if (IsIconic(w)) ShowWindow(w, SW_RESTORE);
      }
      for (HWND other : others_.Windows()) {
        if (IsIconic(other)) ShowWindow(other, SW_SHOWNOACTIVATE);
      }
      cover_->ShowTopmost();
      others_.Raise();
      pattern_->ShowTopmostFocused();
      // A window shown again may have lost what was pushed while it was hidden.
      cover_->UpdateGDIPlus();
      return;
    }
  }
  HWND foreground = GetForegroundWindow();
  const bool ownForeground = foreground == cover_->hwnd() || foreground == pattern_->hwnd();
  // Another program's window can also put itself topmost over the lock
  // without taking the foreground; that uncovers the screen just the same.
  if (ownForeground && !ForeignWindowAbove(cover_->hwnd())) return;
  // Re-stacked only: the windows keep their pictures, so nothing is pushed again.
  cover_->MakeTopmost();
  pattern_->MakeTopmost();
  pattern_->Focus();
  others_.Raise();
}

// Any real activity on the locked screens counts as the user being back: the
// idle base is taken again and the monitor counts as on. A click, or a move
// while the pattern window has faded out, brings the pattern window back.
void LockController::UserActivity(bool clicked) {
  const bool wake = clicked || (LockState.LockWindowHidden && LockState.IsLocked);
  LockState.LockWindowHidden = false;
  LockState.LockIdleBase = ::GetIdleSeconds();
  LockState.MonitorIsOff = false;
  if (!wake) return;
  pattern_->PatternNormal();
  pattern_->MakeTopmost();
  pattern_->Focus();
}

void LockController::DisplayChanged(bool dpiChanged) {
  // Pictures made at another DPI are made again at the next fit (at once while locked, else at the next lock).
  if (dpiChanged) fitted_.dpi = 0;
  if (LockState.IsLocked) FitDisplayIfChanged();
}

void LockController::CoverFocused() {
  // Esc must reach the pattern window; the cover never keeps the keyboard while locked.
  if (LockState.IsLocked && IsWindowVisible(pattern_->hwnd())) SetFocus(pattern_->hwnd());
}

void LockController::PatternAccepted() { LockScreen(false, false); }

AlarmDriver& LockController::Alarm() { return *drivers_; }
IdleDriver& LockController::Idle() { return *drivers_; }
FadeDriver& LockController::Fade() { return *drivers_; }

void LockScreen(bool Lock, bool NoEffect) {
  if (Lock && ProgramExiting()) return;
  if (App::Forms.Lock) App::Forms.Lock->LockScreen(Lock, NoEffect);
}
