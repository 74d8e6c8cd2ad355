/*
 * Registers a window for session changes and, with Modern Standby, for the console display's
 * state, then turns the messages that arrive into away events. The constructor records which
 * registrations succeeded in two fields, so the destructor undoes only those. AwayEventOf maps
 * session and power messages to events, and AwayMessageResult gives the window procedure's return
 * value for them.
 */
#include "app/AwayLock.h"

#include <wtsapi32.h>

namespace {

// GUID_CONSOLE_DISPLAY_STATE: its data is a DWORD, 0 off, 1 on, 2 dimmed.
constexpr GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr DWORD kDisplayOff = 0;

}  // namespace

AwayNotifications::AwayNotifications(HWND window, bool modernStandby) : window_(window) {
  // With no window nothing is registered, so the destructor has nothing to undo.
  if (!window_) return;
  sessionRegistered_ = WTSRegisterSessionNotification(window_, NOTIFY_FOR_THIS_SESSION) != FALSE;
  if (modernStandby) displayState_ = RegisterPowerSettingNotification(window_, &kConsoleDisplayState,
                                                                      DEVICE_NOTIFY_WINDOW_HANDLE);
}

AwayNotifications::~AwayNotifications() {
  if (displayState_) UnregisterPowerSettingNotification(displayState_);
  if (sessionRegistered_) WTSUnRegisterSessionNotification(window_);
}

std::optional<AwayEvent> AwayEventOf(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_WTSSESSION_CHANGE) {
    if (wParam == WTS_REMOTE_CONNECT) return AwayEvent::RemoteConnect;
    if (wParam == WTS_CONSOLE_CONNECT) return AwayEvent::ConsoleConnect;
    return std::nullopt;
  }
  if (msg != WM_POWERBROADCAST) return std::nullopt;
  switch (wParam) {
    case PBT_APMSUSPEND:
      return AwayEvent::SleepAnnounced;
    case PBT_APMRESUMEAUTOMATIC:
    case PBT_APMRESUMESUSPEND:
    case PBT_APMRESUMECRITICAL:
      return AwayEvent::Woke;
    case PBT_POWERSETTINGCHANGE: {
      const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
      // A null setting, another setting's GUID, or data shorter than a DWORD gives no event.
      if (!setting || !IsEqualGUID(setting->PowerSetting, kConsoleDisplayState) || setting->DataLength < sizeof(DWORD))
        return std::nullopt;
      DWORD state = 0;
      CopyMemory(&state, setting->Data, sizeof(state));
      // Only the off state (0) is away; on (1) and dimmed (2) give no event.
      if (state == kDisplayOff) return AwayEvent::DisplayOff;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// TRUE for WM_POWERBROADCAST, 0 otherwise.
LRESULT AwayMessageResult(UINT msg) { return msg == WM_POWERBROADCAST ? TRUE : 0; }
