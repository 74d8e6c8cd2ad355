#pragma once
// The background picture scaled to the screen, made on a worker thread. The
// lock starts it first thing and shows the cover meanwhile; the picture goes
// into ImageCache slot 0 on the thread that owns the windows, when the lock
// asks for it (Finish), waiting for the worker if need be.
#include <windows.h>
#include <gdiplus.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class BackgroundLoad {
 public:
  BackgroundLoad() = default;
  ~BackgroundLoad() { Cancel(); }
  BackgroundLoad(const BackgroundLoad&) = delete;
  BackgroundLoad& operator=(const BackgroundLoad&) = delete;

  // Starts making the picture of `path` (empty: the built-in one) at width x
  // height; a load still under way is dropped first.
  void Start(const std::wstring& path, int width, int height);
  bool Pending() const { return worker_.joinable(); }
  bool Done() const { return done_; }  // the worker has finished
  // Waits for the worker and stores its picture in slot 0. A picture the
  // worker could not make is tried once more here, on the calling thread, so
  // that a decode that failed on the worker does not leave the cover black
  // for the whole lock; when that fails too (an unreadable file), the slot
  // is left empty. Nothing when no load is pending.
  void Finish();
  // Waits for the worker and drops its picture.
  void Cancel();

 private:
  std::wstring path_;
  int width_ = 0, height_ = 0;
  std::thread worker_;
  std::atomic<bool> done_{false};
  std::unique_ptr<Gdiplus::Bitmap> picture_;  // written by the worker, read after the join
};
