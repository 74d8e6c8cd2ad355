/*
 * Tests ShowFileDialog by driving the real modal file dialog from a second thread. The call runs
 * on the test thread, which owns the dialog, while an operator thread polls that thread's windows
 * until a visible dialog appears. The operator reads the title, the file-name text and the filter
 * count into a SeenDialog, then types an answer and posts OK or Cancel. MessageRecorder swaps the
 * message sink for the length of a test, so warnings are captured rather than shown. The operator
 * thread must be started before the blocking call, and it gives up if no dialog shows within about
 * ten seconds.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "core/ModType.h"
#include "core/Win32Util.h"

namespace {

// Control IDs looked up with GetDlgItem on the dialog found at run time. The file-name control may
// be either the edit or the combo, so FileNameControl picks one.
constexpr int kFileTypeCombo = 0x470;  // cmb1
constexpr int kFileNameEdit = 0x480;   // edt1
constexpr int kFileNameCombo = 0x47C;  // cmb13 (explorer-style dialogs)

// What the operator thread read before answering. fileTypes stays -1 when no file-type combo was
// found, so a test can tell an absent list from an empty one.
struct SeenDialog {
  std::wstring title;
  std::wstring initialName;
  int fileTypes = -1;
};

// EnumThreadWindows callback. It writes the first visible window of class #32770 into the HWND
// that lp points at and returns FALSE to stop the enumeration; other windows return TRUE and are
// skipped.
BOOL CALLBACK TakeVisibleDialog(HWND h, LPARAM lp) {
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  if (std::wstring(cls) == L"#32770" && IsWindowVisible(h)) {
    *reinterpret_cast<HWND*>(lp) = h;
    return FALSE;
  }
  return TRUE;
}

// Returns nullptr when the thread owns no matching window yet, because found keeps its initial
// value.
HWND FindDialogOfThread(DWORD threadId) {
  HWND found = nullptr;
  EnumThreadWindows(threadId, &TakeVisibleDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Prefers the edit when it exists and is visible, and otherwise falls back to the combo. The
// result can still be null if neither control is present.
HWND FileNameControl(HWND dialog) {
  HWND edit = GetDlgItem(dialog, kFileNameEdit);
  if (edit && IsWindowVisible(edit)) return edit;
  return GetDlgItem(dialog, kFileNameCombo);
}

// Reads at most 599 characters plus the terminator. The zeroed buffer leaves the result empty if
// the message fails.
std::wstring TextOf(HWND h) {
  wchar_t buf[600] = {};
  SendMessageW(h, WM_GETTEXT, 600, reinterpret_cast<LPARAM>(buf));
  return buf;
}

// Runs `call` on this thread while another thread waits for the file dialog,
// records what it shows, then types `answer` and presses OK (or cancels when empty).
std::wstring RunDialog(const std::function<std::wstring()>& call, const std::wstring& answer, SeenDialog& seen) {
  // Captured before the thread starts: call() creates the dialog on this thread, so the operator
  // must enumerate this thread's windows, not its own.
  const DWORD uiThread = GetCurrentThreadId();
  std::atomic<bool> found{false};
  std::thread operatorThread([&] {
    HWND dialog = nullptr;
    // Polls up to 500 times at 20 ms, about ten seconds. If no dialog ever appears, the thread
    // exits and the EXPECT after join reports it.
    for (int i = 0; i < 500 && !dialog; ++i) {
      dialog = FindDialogOfThread(uiThread);
      if (!dialog) Sleep(20);
    }
    if (!dialog) return;
    found = true;
    Sleep(200);  // let the dialog finish its own initialisation
    wchar_t title[256] = {};
    SendMessageW(dialog, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(title));
    seen.title = title;
    if (HWND name = FileNameControl(dialog)) seen.initialName = TextOf(name);
    if (HWND types = GetDlgItem(dialog, kFileTypeCombo)) {
      // CB_GETCOUNT counts filter entries, that is description/pattern pairs, not "|" separators.
      seen.fileTypes = static_cast<int>(SendMessageW(types, CB_GETCOUNT, 0, 0));
    }
    // An empty answer means cancel. Otherwise the answer is written into the file-name control and
    // OK is pressed, so the dialog validates it as if it had been typed.
    if (answer.empty()) {
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    } else {
      SendMessageW(FileNameControl(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(answer.c_str()));
      // Posted rather than sent, so the operator thread does not block while the UI thread handles
      // OK.
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
  });
  // call() stays in the modal dialog's loop until the operator closes it; only after that is the
  // thread joined.
  std::wstring result = call();
  operatorThread.join();
  EXPECT_TRUE(found) << "no file dialog appeared";
  return result;
}

// Creates the shared test folder under the temp path. A CreateDirectoryW failure because the
// folder already exists is ignored.
std::wstring TempFolder() {
  wchar_t buf[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, buf);
  std::wstring dir = std::wstring(buf) + L"padlume-filedialog\\";
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

struct RecordedMessage {
  std::wstring text, caption;
  UINT flags = 0;
  int count = 0;
};

// Replaces the message sink for its lifetime: each message overwrites seen, bumps the count and is
// answered IDOK without a window. The destructor restores the previous sink.
class MessageRecorder {
 public:
  MessageRecorder() {
    previous_ = SetMessageSink([this](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
      seen.text = text;
      seen.caption = caption;
      seen.flags = flags;
      ++seen.count;
      return IDOK;
    });
  }
  ~MessageRecorder() { SetMessageSink(previous_); }
  RecordedMessage seen;

 private:
  MessageSink previous_;
};

}  // namespace

// A 261-character default name is one more than the 260 the call accepts. The call returns empty
// without opening a dialog, so no operator thread is needed, and exactly one warning is recorded.
TEST(ShowFileDialog, DefaultNameOverTheBufferIsRefusedWithItsMessage) {
  MessageRecorder messages;
  EXPECT_EQ(ShowFileDialog(nullptr, true, L"t", L"*.bmp|*.bmp", std::wstring(261, L'a')), L"");
  EXPECT_EQ(messages.seen.count, 1);
  EXPECT_EQ(messages.seen.text, L"Filename Length Overflow");
  EXPECT_EQ(messages.seen.caption, L"Ovix PC Lock - FileDialog Function");
  // Only the icon bits are compared, so other flag bits may vary.
  EXPECT_EQ(messages.seen.flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
}

// 260 characters is the largest accepted default name: the dialog opens, is cancelled and records
// no message.
TEST(ShowFileDialog, DefaultNameOfExactlyTheBufferSizeOpensTheDialog) {
  MessageRecorder messages;
  SeenDialog seen;
  const std::wstring name(260, L'b');
  const std::wstring result =
      RunDialog([&] { return ShowFileDialog(nullptr, true, L"Long", L"*.bmp|*.bmp", name); }, L"", seen);
  EXPECT_EQ(result, L"");  // cancelled
  EXPECT_EQ(messages.seen.count, 0);
}

TEST(ShowFileDialog, OpenDialogReturnsTheChosenExistingFile) {
  const std::wstring dir = TempFolder();
  // A non-ASCII name checks that the wide path comes back unchanged from the dialog.
  const std::wstring file = dir + L"背景.jpg";
  // The file must exist, because an open dialog keeps itself open on OK for a missing file, as the
  // last test shows.
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);

  SeenDialog seen;
  const std::wstring result = RunDialog(
      [&] {
        return ShowFileDialog(nullptr, false, L"Ovix PC Lock - Choose Background Image",
                              L"*.jpg;*.bmp;*.png|*.jpg;*.bmp;*.png|All|*.*");
      },
      file, seen);
  EXPECT_EQ(result, file);
  EXPECT_EQ(seen.title, L"Ovix PC Lock - Choose Background Image");
  EXPECT_EQ(seen.fileTypes, 2);  // two "|" pairs -> two filter entries
  DeleteFileW(file.c_str());
}

TEST(ShowFileDialog, SaveDialogShowsChineseTitleAndDefaultName) {
  const std::wstring dir = TempFolder();
  SeenDialog seen;
  const std::wstring target = dir + L"PadlumePattern.bmp";
  // Deleted first, so the result shows that the save dialog returns a name that does not exist
  // yet.
  DeleteFileW(target.c_str());
  const std::wstring result = RunDialog(
      [&] {
        return ShowFileDialog(nullptr, true, L"Ovix电脑锁 - 备份解锁模式", L"*.bmp|*.bmp", L"PadlumePattern.bmp");
      },
      target, seen);
  EXPECT_EQ(seen.title, L"Ovix电脑锁 - 备份解锁模式");
  EXPECT_EQ(seen.initialName, L"PadlumePattern.bmp");
  EXPECT_EQ(seen.fileTypes, 1);
  EXPECT_EQ(result, target);  // a save dialog accepts a file that does not exist yet
}

TEST(ShowFileDialog, CancelReturnsEmpty) {
  SeenDialog seen;
  // Cancelling returns the empty string, not a default name.
  EXPECT_EQ(RunDialog([&] { return ShowFileDialog(nullptr, false, L"t", L"*.png|*.png"); }, L"", seen), L"");
}

// RunDialog cannot be used here: after OK on a missing file the dialog stays open, so this thread
// must keep closing windows until the call returns.
TEST(ShowFileDialog, OpenDialogRefusesAFileThatDoesNotExist) {
  const std::wstring missing = TempFolder() + L"missing.png";
  DeleteFileW(missing.c_str());
  // OK on a missing file keeps the dialog open (with the system's own notice);
  // the operator thread then finds it still there and this test cancels it.
  const DWORD uiThread = GetCurrentThreadId();
  std::thread canceller([&] {
    for (int i = 0; i < 500; ++i) {
      Sleep(20);
      HWND dialog = FindDialogOfThread(uiThread);
      if (!dialog) continue;
      Sleep(200);
      SendMessageW(FileNameControl(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(missing.c_str()));
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      break;
    }
    // Close whatever stands in front (the notice, then the dialog) until the call returns.
    for (int i = 0; i < 20; ++i) {
      Sleep(300);
      HWND top = FindDialogOfThread(uiThread);
      if (!top) break;
      // Both commands are posted because the front window may be the notice or the dialog itself.
      // Whichever command arrives first closes it, and the loop ends when no dialog remains or
      // after 20 rounds.
      PostMessageW(top, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      PostMessageW(top, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
  });
  // Runs on the test thread while the canceller works. The empty result shows the missing file was
  // never returned.
  EXPECT_EQ(ShowFileDialog(nullptr, false, L"t", L"*.png|*.png"), L"");
  canceller.join();
}
