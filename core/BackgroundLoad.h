#pragma once
// The background picture scaled to the screen, made on a worker thread. The
// lock starts it first thing and shows the cover meanwhile; the picture goes
// into ImageCache slot 0 on the thread that owns the windows, when the lock
// asks for it (Finish), waiting for the worker a bounded time.
//
// The worker is never waited for without a bound: a picture file whose read
// does not return (a network share that went away, a file that blocks) must
// hold up neither the lock nor the unlock. A worker left behind finishes on
// its own and drops what it made.
#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <string>

class BackgroundLoad {
 public:
  // What the worker runs: the picture of a file at a size (null when it
  // cannot be read). Tests put a reader of their own in its place.
  using PictureMaker = std::function<std::unique_ptr<Gdiplus::Bitmap>(const std::wstring& path, int width, int height)>;

  BackgroundLoad();
  explicit BackgroundLoad(PictureMaker make) : make_(std::move(make)) {}
  ~BackgroundLoad() { Cancel(); }
  BackgroundLoad(const BackgroundLoad&) = delete;
  BackgroundLoad& operator=(const BackgroundLoad&) = delete;

  // Starts making the picture of `path` (empty: the built-in one) at width x
  // height; a load still under way is dropped first. False when no worker
  // could be started (nothing is pending then).
  bool Start(const std::wstring& path, int width, int height);
  bool Pending() const { return job_ != nullptr; }
  bool Done() const;  // the worker has finished
  // Waits up to `waitMs` for the worker and stores its picture in slot 0;
  // false (nothing stored, still pending) when the worker has not finished by
  // then or nothing is pending. A picture the worker could not make at once
  // is tried once more here, on the calling thread, so that a decode that
  // failed on the worker does not leave the cover black for the whole lock;
  // when that fails too (an unreadable file), the slot is left empty.
  bool Finish(DWORD waitMs);
  // Drops the load without waiting for the worker.
  void Cancel();

 private:
  struct Job;
  PictureMaker make_;
  std::shared_ptr<Job> job_;
};
