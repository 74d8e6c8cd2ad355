#pragma once
// The program's forms. The long-lived ones (cover, pattern window, tray) are
// loaded once at start-up and only shown and hidden; the dialogs are created
// when first shown.
#include <windows.h>

#include <memory>

class FrmBackground;
class FrmPattern;
class FrmTray;
class FrmVerify;
class FrmConfig;
class FrmAbout;

struct AppForms {
  std::unique_ptr<FrmBackground> Background;
  std::unique_ptr<FrmPattern> Pattern;
  std::unique_ptr<FrmTray> Tray;
  std::unique_ptr<FrmVerify> Verify;
  std::unique_ptr<FrmConfig> Config;
  std::unique_ptr<FrmAbout> About;
};
extern AppForms Forms;

// Shows the verification dialog modeless (one instance; a second call brings it forward).
void ShowFrmVerify();
// Shows the settings dialog: modal (first run, lost configuration) or modeless.
void ShowFrmConfig(bool modal);
// Shows the About box modeless.
void ShowFrmAbout();
// Unloads a dialog when it is open (exit path).
void UnloadFrmVerify();
void UnloadFrmConfig();
void UnloadFrmAbout();

// Shared by the modeless dialogs: create the form on first use, then show it
// (restored when minimised) in front.
template <class Form>
void ShowModelessForm(std::unique_ptr<Form>& slot) {
  if (!slot) slot = Form::Create();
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
