#pragma once
// Driving the dialogs of another process as a user does: finding controls,
// clicking them once the dialog's thread takes input, tabs, drop-down lists,
// text boxes, the common file dialog, and the settings dialog as a whole.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "lockscreen/rules/GridModel.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/PadlumeApp.h"

namespace e2e {

// Children at any depth of the class (case-insensitive, null = any) and the
// exact text (null = any), in creation order.
std::vector<HWND> Children(HWND parent, const wchar_t* className, const wchar_t* text = nullptr);
// The index-th of them, or null.
HWND FindChild(HWND parent, const wchar_t* className, const wchar_t* text = nullptr, std::size_t index = 0);
// A visible child whose client area is w x h pixels (the 320-pixel pictures).
HWND FindPicture(HWND parent, int w, int h);
// The combo box on the same row as the label with the text.
HWND ComboBesideLabel(HWND dialog, const std::wstring& label);

// Clicks the middle of a window once its thread takes messages (so that a
// window it was hiding is gone from the screen and the click is not lost).
void ClickWindow(HWND hwnd);
// Clicks a tab of a tab strip until the strip shows it chosen. A click sent
// while the dialog's thread is still busy (Wine keeps a thread that has just
// hidden a top-level window, the cover after an unlock, busy for a while) can
// be lost: it clicks again, up to four times.
bool ClickTab(HWND tab, int index);
// The chosen item of a drop-down list.
int ComboSelection(HWND combo);
// Opens a drop-down list with a click and picks the item with the keyboard;
// true when the list is closed with that item chosen.
bool ChooseComboItem(HWND combo, int index);
// The text of a control of another process as it is now (GetWindowText gives
// only the text it was created with).
std::wstring ControlText(HWND control);
// Clicks into a text box, selects all it holds, deletes it and types the text.
void ReplaceText(HWND edit, const std::wstring& text);

// The file name box of a common file dialog.
HWND FileNameEdit(HWND fileDialog);
// Waits for the process's file dialog with the title, types the path into its
// file name box, presses Enter and waits until the dialog is gone.
::testing::AssertionResult AnswerFileDialog(DWORD pid, const wchar_t* title, const std::wstring& path);

extern const wchar_t* const kSettingsTitle;  // "Ovix电脑锁 - 设置"
extern const wchar_t* const kVerifyTitle;    // "Ovix电脑锁 - 验证用户"

// The settings dialog of a running Padlume, found by its controls.
struct SettingsDialog {
  HWND form = nullptr;

  HWND Tab() const { return FindChild(form, L"SysTabControl32"); }
  HWND Button(const wchar_t* caption) const { return FindChild(form, L"Button", caption); }
  // The page holding a control with that text.
  HWND PageWith(const wchar_t* text) const { return GetParent(FindChild(form, nullptr, text)); }
  // The lists of the page holding the text, top to bottom.
  std::vector<HWND> Combos(const wchar_t* pageText) const;
  HWND PicReset() const { return FindChild(form, L"PadlumePictureBox", nullptr, 0); }
  HWND PicBakImage() const { return FindChild(form, L"PadlumePictureBox", nullptr, 1); }
  HWND AlertWordBox() const { return FindChild(form, L"Edit"); }
  // Shows page 1..4 with a click on its tab.
  bool ShowPage(int page) const { return ClickTab(Tab(), page - 1); }
  // Clicks 确定 and waits until the dialog is gone.
  bool CloseWithOk() const;
};

// The settings dialog of the process once it is shown (its thread taking input).
SettingsDialog WaitSettings(DWORD pid, int timeoutMs = 10000);
// Draws the pattern in the process's verification dialog (shown or about to
// be) and waits for the settings dialog it opens.
SettingsDialog PassVerification(DWORD pid, const std::vector<int>& pattern = kDefaultPattern);

}  // namespace e2e
