#pragma once
// The program's forms. The lock (cover, pattern window, the other monitors'
// covers) and the tray are loaded once at start-up and only shown and
// hidden; the dialogs are created when first shown.
#include <windows.h>

#include <memory>
#include <vector>

class LockController;
class FrmTray;
class FrmVerify;
class FrmConfig;
class FrmAbout;

struct AppForms {
  std::unique_ptr<LockController> Lock;
  std::unique_ptr<FrmTray> Tray;
  std::unique_ptr<FrmVerify> Verify;
  std::unique_ptr<FrmConfig> Config;
  std::unique_ptr<FrmAbout> About;
};
namespace App {
extern AppForms Forms;
}  // namespace App

// Shows the verification dialog modeless (one instance; a second call brings
// it forward). The right pattern closes it and opens the settings.
void ShowFrmVerify();
// Shows the settings dialog: modal (first run, lost configuration) or
// modeless, with the pattern just drawn in the verification dialog (the
// stored one is only its verifier; a default pattern shows itself).
void ShowFrmConfig(bool modal, const std::vector<int32_t>& drawnPattern = {});
// Shows the About box modeless.
void ShowFrmAbout();
// Unloads a dialog when it is open (exit path).
void UnloadFrmVerify();
void UnloadFrmConfig();
void UnloadFrmAbout();
