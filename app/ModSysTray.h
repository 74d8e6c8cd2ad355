#pragma once
// The tray icon: Shell_NotifyIcon around one notification record, and the
// subclass of the tray form's window that receives the icon's mouse messages.
#include <windows.h>

#include <string>

class FrmTray;

// The icon's callback message (WM_USER + 1001).
constexpr UINT TrayCallbackMsg = 2025;

// Keeps the form and its menu, subclasses the form's window, adds the icon
// (the normal one, or the "off" one while automatic locking is disabled).
void AddTrayIcon(FrmTray* form, HMENU menu);
// Deletes the icon and puts the form's old window procedure back.
void RemoveTrayIcon();
// Sets the tooltip (cut to what the record holds).
void SetTrayTip(const std::wstring& text);
// Sets the tooltip for the program's state: the version, or that the
// automatic lock waits for a program that keeps the display on.
void ShowTrayTip();
// A balloon from the icon: the title and the text (cut to what the record
// holds) with the warning sign; the shell shows it while the icon is there.
// An empty text takes a shown one away.
void ShowTrayBalloon(const std::wstring& title, const std::wstring& text);
// Changes the icon; the result of Shell_NotifyIcon.
BOOL SetTrayIcon(HICON icon);
LRESULT CALLBACK TrayWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
