#include "app/Forms.h"

#include "app/FrmTray.h"
#include "app/LockController.h"
#include "app/ModMain.h"
#include "core/PatternHash.h"
#include "core/rules/LockGuard.h"
#include "session/FrmAbout.h"
#include "session/FrmVerify.h"
#include "settings/FrmConfig.h"

AppForms App::Forms;

namespace {

// Shared by the modeless dialogs: create the form on first use, then show it
// (restored when minimised) in front.
template <class Form, class Factory>
void ShowModelessForm(std::unique_ptr<Form>& slot, Factory create) {
  if (ProgramExiting()) return;  // nothing is shown once the exit has begun
  if (!slot) slot = create();
  if (!slot) return;
  HWND h = slot->hwnd();
  ShowWindow(h, IsIconic(h) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(h);
}

// Moved out first, so that messages sent while the window is destroyed find no form.
template <class Form>
void UnloadForm(std::unique_ptr<Form>& slot) {
  std::unique_ptr<Form> form = std::move(slot);
  form.reset();
}

}  // namespace

void ShowFrmVerify() {
  if (CommandsRefused(LockState)) return;  // no dialog over the lock
  ShowModelessForm(App::Forms.Verify, [] {
    return FrmVerify::Create([](bool accepted) {
      // The settings show the pattern just drawn: the stored one is only its verifier.
      std::vector<int32_t> drawn;
      if (accepted && App::Forms.Verify) drawn = App::Forms.Verify->DrawnPattern().Dots();
      UnloadFrmVerify();
      if (accepted) ShowFrmConfig(false, drawn);
      WipePattern(drawn);
    });
  });
}

void UnloadFrmVerify() { UnloadForm(App::Forms.Verify); }

void ShowFrmAbout() {
  if (CommandsRefused(LockState)) return;
  ShowModelessForm(App::Forms.About, [] { return FrmAbout::Create([] { UnloadFrmAbout(); }); });
}

void UnloadFrmAbout() { UnloadForm(App::Forms.About); }

void ShowFrmConfig(bool modal, const std::vector<int32_t>& drawnPattern) {
  if (ProgramExiting()) return;  // nothing is shown once the exit has begun
  if (App::Forms.Config && App::Forms.Config->Loaded()) {
    HWND open = App::Forms.Config->hwnd();
    if (IsIconic(open)) ShowWindow(open, SW_RESTORE);
    SetForegroundWindow(open);
    return;
  }
  App::Forms.Config.reset();  // an instance that was closed earlier
  App::Forms.Config = FrmConfig::Create();
  if (!App::Forms.Config) return;
  App::Forms.Config->ShowDrawnPattern(drawnPattern);
  HWND hwnd = App::Forms.Config->hwnd();
  ShowWindow(hwnd, SW_SHOWNORMAL);
  SetForegroundWindow(hwnd);
  if (modal) FrmConfig::RunModal(*App::Forms.Config);
}

void UnloadFrmConfig() {
  if (App::Forms.Config) App::Forms.Config->Unload();
  App::Forms.Config.reset();
}
