/*
 * Tests ChooseBackgroundImage by answering its modal dialog from a second thread. A helper finds
 * the visible standard dialog among the calling thread's windows, records its title, then either
 * cancels or types a path and presses OK. Cancelling must return 0 and keep
 * Config.BackgroundImage, while choosing an existing temporary file must return 1 and store that
 * path at full kBackgroundImageLength. Config is restored at the end.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/rules/ConfigRecord.h"
#include "core/rules/TextRules.h"
#include "session/ModFunction.h"
#include "settings/ConfigActions.h"

namespace {

// "#32770" is the standard dialog class. Returning FALSE stops the enumeration at the first
// visible one, whose handle is written through lp.
BOOL CALLBACK TakeVisibleDialog(HWND h, LPARAM lp) {
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  if (std::wstring(cls) == L"#32770" && IsWindowVisible(h)) {
    *reinterpret_cast<HWND*>(lp) = h;
    return FALSE;
  }
  return TRUE;
}

// Calls ChooseBackgroundImage while another thread answers the dialog: types
// `answer` and presses OK, or cancels when it is empty. Returns its result and
// the dialog's title.
int32_t Choose(const std::wstring& answer, std::wstring& title) {
  // Captured before the thread starts, so the operator enumerates the windows of the thread that
  // will run the modal loop.
  const DWORD uiThread = GetCurrentThreadId();
  std::thread operatorThread([&] {
    HWND dialog = nullptr;
    // Polls up to 500 times, 20 ms apart (about 10 s). If no dialog appears, title is left
    // unchanged and the call's own result stands.
    for (int i = 0; i < 500 && !dialog; ++i) {
      EnumThreadWindows(uiThread, &TakeVisibleDialog, reinterpret_cast<LPARAM>(&dialog));
      if (!dialog) Sleep(20);
    }
    if (!dialog) return;
    Sleep(200);
    wchar_t text[256] = {};
    SendMessageW(dialog, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    title = text;
    if (answer.empty()) {
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return;
    }
    // The first control id is tried, and the second is used when the first is missing or hidden.
    HWND name = GetDlgItem(dialog, 0x480);
    if (!name || !IsWindowVisible(name)) name = GetDlgItem(dialog, 0x47C);
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(answer.c_str()));
    // Posted rather than sent, so the modal loop on the test thread handles the click.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  const int32_t result = ChooseBackgroundImage(nullptr);
  // Joined before returning, because title is written by reference from the operator thread.
  operatorThread.join();
  return result;
}

}  // namespace

TEST(ChooseBackgroundImage, ACancelledDialogKeepsThePictureAndAChosenOneIsStored) {
  const ConfigRecord saved = Config;
  Config.BackgroundImage = FixedText(L"C:\\before.jpg", kBackgroundImageLength);

  std::wstring title;
  EXPECT_EQ(Choose(L"", title), 0);
  EXPECT_EQ(title, L"Ovix PC Lock - Choose Background Image");
  EXPECT_EQ(TrimNull(Config.BackgroundImage), L"C:\\before.jpg");

  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring picture = std::wstring(temp) + L"padlume-background.jpg";
  HANDLE f = CreateFileW(picture.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  EXPECT_EQ(Choose(picture, title), 1);
  EXPECT_EQ(Config.BackgroundImage.size(), kBackgroundImageLength);
  EXPECT_EQ(_wcsicmp(TrimNull(Config.BackgroundImage).c_str(), picture.c_str()), 0);
  DeleteFileW(picture.c_str());
  Config = saved;
}
