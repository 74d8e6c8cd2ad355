#pragma once
// The state every Windows test starts from and leaves behind: no window made
// by this program, Win+A and Win+C free with no atom of theirs left, no
// keyboard hook, no form in `Forms`, no mouse capture, the lock flags at
// rest, and the shell windows (desktop icons, taskbar, start button) as they
// were when the program started. A check after each test fails the test that
// leaves anything behind.
#include <windows.h>

#include <array>

// Puts the shell windows back as they were when made (shown or hidden,
// without activating them). A test that shows or hides them holds one: under
// Wine the taskbar window is normally hidden, and showing it gives another
// program the foreground, which a later test's lock screen would lose.
class ShellWindowsKept {
 public:
  ShellWindowsKept();
  ~ShellWindowsKept();
  ShellWindowsKept(const ShellWindowsKept&) = delete;
  ShellWindowsKept& operator=(const ShellWindowsKept&) = delete;

 private:
  struct Kept {
    HWND hwnd = nullptr;
    bool visible = false;
  };
  std::array<Kept, 3> windows_{};
};
