#pragma once
// The notifications of the owner being away, registered on the cover's
// window: WM_POWERBROADCAST (the sleep announcement and the wake, which every
// top-level window receives; on a machine with Modern Standby also the
// console display's state, RegisterPowerSettingNotification) and
// WM_WTSSESSION_CHANGE (WTSRegisterSessionNotification). What each one does
// is in session/rules/AwayLock.
#include <windows.h>

#include <optional>

#include "session/rules/AwayLock.h"

class AwayNotifications {
 public:
  // Registers `window` for the session notifications and, on a machine with
  // Modern Standby, for the console display's state.
  AwayNotifications(HWND window, bool modernStandby);
  ~AwayNotifications();
  AwayNotifications(const AwayNotifications&) = delete;
  AwayNotifications& operator=(const AwayNotifications&) = delete;

 private:
  HWND window_;
  bool sessionRegistered_ = false;
  HPOWERNOTIFY displayState_ = nullptr;
};

// The away event a message carries, if any.
std::optional<AwayEvent> AwayEventOf(UINT msg, WPARAM wParam, LPARAM lParam);
// What the window procedure returns for such a message.
LRESULT AwayMessageResult(UINT msg);
