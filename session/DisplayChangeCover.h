#pragma once
// While locked, a thread of its own watches the screens and, the moment they
// change, covers the whole virtual screen with a plain black window, so that
// no pixel of a new or larger screen shows while the program's own thread is
// still busy (a picture being drawn, the tick not come yet). It then tells
// the program (a WM_DISPLAYCHANGE posted to its window), which fits the lock
// to the new screens and reports the layout it fitted; the black window goes
// once the screens are that layout.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "core/Win32Util.h"
#include "session/rules/DisplayLayout.h"

class DisplayChangeCover {
 public:
  DisplayChangeCover() = default;
  ~DisplayChangeCover() { Stop(); }
  DisplayChangeCover(const DisplayChangeCover&) = delete;
  DisplayChangeCover& operator=(const DisplayChangeCover&) = delete;

  // Starts watching; a change from `fitted` covers the screens and posts WM_DISPLAYCHANGE to `notify`.
  void Start(HWND notify, const DisplayLayout& fitted);
  // The lock fits `fitted` again: the black window goes when the screens are still that layout.
  void Fitted(const DisplayLayout& fitted);
  // Ends the watch; the black window goes with its thread.
  void Stop();
  // The black window, while it exists (for checks).
  HWND Window() const { return window_.load(); }

 private:
  void Watch();

  std::thread thread_;
  UniqueKernelHandle stop_;
  HWND notify_ = nullptr;
  std::mutex mutex_;
  DisplayLayout fitted_;  // under mutex_
  std::atomic<bool> covering_{false};
  std::atomic<HWND> window_{nullptr};
};
