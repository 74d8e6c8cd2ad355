// The pattern window's idle watch (Timer1) and its fade-out. The decisions
// are in lockscreen/rules/IdleWatch.
#include <windows.h>

#include "core/ImageCache.h"
#include "lockscreen/FrmPattern.h"
#include "lockscreen/rules/IdleWatch.h"
#include "session/ModAdjustPrivilege.h"
#include "session/ModFunction.h"
#include "session/rules/LockState.h"

namespace {

class WindowIdleDriver : public IdleDriver, public FadeDriver {
 public:
  explicit WindowIdleDriver(FrmPattern& window) : window_(window) {}
  int32_t GetIdleSeconds() override { return ::GetIdleSeconds(); }
  void AutoHideLockWindow() override { window_.AutoHideLockWindow(); }
  void LockScreen() override { ::LockScreen(true, false); }
  void TurnMonitorOff() override { ::TurnMonitorOff(); }
  void SetWindowAlpha(uint8_t alpha) override { window_.ExUpdateGDIPlus(alpha); }
  void Sleep(int ms) override { ::Sleep(static_cast<DWORD>(ms)); }

 private:
  FrmPattern& window_;
};

}  // namespace

void FrmPattern::Timer1_Timer() {
  WindowIdleDriver driver(*this);
  IdleTick(AlarmActive, Config, LockState, LastIdle, driver);
}

void FrmPattern::AutoHideLockWindow() {
  WindowIdleDriver driver(*this);
  FadeOutLockWindow(FadeAlpha, LockState, driver);
}
