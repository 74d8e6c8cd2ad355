#pragma once
// The hidden form that owns the tray icon and its menu.
#include <windows.h>

#include <memory>

#include "core/Win32Util.h"

class FrmTray : public BaseWindow {
 public:
  static std::unique_ptr<FrmTray> Create();  // Form_Load: tray icon and tooltip
  ~FrmTray() override;                       // Form_Unload: tray icon removed

  HICON NormalIcon() const { return normalIcon_.get(); }  // the form icon
  HICON OffIcon() const { return offIcon_.get(); }        // shown while automatic locking is off
  HMENU TrayMenu() const { return trayMenu_.get(); }

  // Items of TrayMenu, in order; separators included. Command id = kFirstItemId + index.
  enum SubMenuIndex { kLock = 0, kSettings = 1, kAbout = 2, kAutoLock = 4, kExit = 6, kItemCount = 7 };
  static constexpr int kFirstItemId = 100;
  // The action of menu item `index`. Static: the exit item unloads the form itself.
  static void SubMenu_Click(int index);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  FrmTray() = default;
  void ToggleAutoLock();

  UniqueIcon normalIcon_;
  UniqueIcon offIcon_;
  UniqueMenu trayMenu_;
};
