#include "core/BackgroundLoad.h"

#include <system_error>
#include <thread>

#include "core/ImageCache.h"
#include "core/Win32Util.h"

namespace {
// A worker that failed sooner than this is tried again on the calling
// thread; a slower failure (a file that took long to give up) is not, so
// that the caller does not wait as long again.
constexpr DWORD kQuickFailureMs = 1000;
}  // namespace

// Shared by the load and its worker: the worker may outlive the load.
struct BackgroundLoad::Job {
  PictureMaker make;
  std::wstring path;
  int width = 0, height = 0;
  UniqueKernelHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::unique_ptr<Gdiplus::Bitmap> picture;  // written by the worker before `done` is set
  DWORD tookMs = 0;
};

BackgroundLoad::BackgroundLoad() : make_(MakeBackgroundPicture) {}

bool BackgroundLoad::Start(const std::wstring& path, int width, int height) {
  Cancel();
  auto job = std::make_shared<Job>();
  if (!job->done) return false;
  job->make = make_;
  job->path = path;
  job->width = width;
  job->height = height;
  try {
    std::thread([job] {
      const DWORD started = GetTickCount();
      job->picture = job->make(job->path, job->width, job->height);
      job->tookMs = GetTickCount() - started;
      SetEvent(job->done.get());
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  job_ = std::move(job);
  return true;
}

bool BackgroundLoad::Done() const { return job_ && WaitForSingleObject(job_->done.get(), 0) == WAIT_OBJECT_0; }

bool BackgroundLoad::Finish(DWORD waitMs) {
  if (!job_ || WaitForSingleObject(job_->done.get(), waitMs) != WAIT_OBJECT_0) return false;
  const std::shared_ptr<Job> job = std::move(job_);
  std::unique_ptr<Gdiplus::Bitmap> picture = std::move(job->picture);
  if (!picture && job->tookMs < kQuickFailureMs) picture = job->make(job->path, job->width, job->height);
  StoreBackground(kSlotBackground, std::move(picture));
  return true;
}

void BackgroundLoad::Cancel() { job_.reset(); }
