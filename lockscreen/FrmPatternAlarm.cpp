// The unlock check, the wrong-attempt alert and the siren's intrusion screen
// of the pattern window. The rules are in lockscreen/rules/AlarmRules.
#include <windows.h>

#include "core/ConfigFile.h"
#include "core/ImageCache.h"
#include "lockscreen/FrmPattern.h"
#include "lockscreen/rules/AlarmRules.h"
#include "lockscreen/rules/GridModel.h"
#include "session/ModAdjustPrivilege.h"
#include "session/ModFunction.h"
#include "session/rules/LockState.h"

namespace {

class WindowAlarmDriver : public AlarmDriver {
 public:
  explicit WindowAlarmDriver(FrmPattern& window) : window_(window) {}
  void EnableSirenTimers(bool enabled) override {
    window_.EnableTimer(static_cast<int>(FrmPattern::kTimer3), enabled);
    window_.EnableTimer(static_cast<int>(FrmPattern::kTimer4), enabled);
  }
  void Sleep(int ms) override { ::Sleep(static_cast<DWORD>(ms)); }
  void PlayAlarmSound() override { ::PlayAlarmSound(); }
  void StopAlarmSound() override { ::StopAlarmSound(); }
  void LockComputer() override { ::LockComputer(); }
  void QuickShutdown() override { ::QuickShutdown(); }
  void SaveConfig() override { ::SaveConfig(ConfigFilePath); }
  int32_t GetIdleSeconds() override { return ::GetIdleSeconds(); }
  void PatternNormal() override { window_.PatternNormal(); }

 private:
  FrmPattern& window_;
};

}  // namespace

bool FrmPattern::CheckSecretPattern() {
  WindowAlarmDriver driver(*this);
  return CheckPattern(DrawnPattern.Dots(), Grid.DotCount(), Config,
                      AlarmFields{FailCount, AlarmSeconds, AlarmElapsed, AlarmActive}, driver);
}

void FrmPattern::ProcessAlertMode(int32_t inMode) {
  WindowAlarmDriver driver(*this);
  RaiseAlert(inMode, Config, AlarmFields{FailCount, AlarmSeconds, AlarmElapsed, AlarmActive}, driver);
}

void FrmPattern::PatternAlert(int32_t LeftTime) {
  const IntrusionFrame frame = NextIntrusionFrame(AlarmToggle, LeftTime);
  const double h = ScreenHeightPx;
  RestoreGDIPlus();
  DrawText(frame.Title, 0, h / 2 - 180, 21, 1, 1);
  const DotLayout& corner = Grid.LockDots[kAlarmPictureEntry];
  DrawImageSlot(PatternGraphics, frame.Red ? kSlotAlarmRed : kSlotAlarmBlue, 1, corner.Left, corner.Top,
                kAlarmPictureWidth, kAlarmPictureHeight);
  DrawText(frame.Countdown, 0, h / 2 + 150, 18, 1, 1);
  ExUpdateGDIPlus(255);
}

void FrmPattern::Timer4_Timer() {
  // A flash already queued when the siren ended must not cover the resting picture.
  if (!AlarmActive) return;
  PatternAlert(AlarmSeconds - AlarmElapsed);
}

void FrmPattern::Timer3_Timer() {
  WindowAlarmDriver driver(*this);
  SirenSecondTick(AlarmFields{FailCount, AlarmSeconds, AlarmElapsed, AlarmActive}, LockState, driver);
}
