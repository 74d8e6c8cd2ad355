#include "core/BackgroundLoad.h"

#include "core/ImageCache.h"

void BackgroundLoad::Start(const std::wstring& path, int width, int height) {
  Cancel();
  done_ = false;
  path_ = path;
  width_ = width;
  height_ = height;
  worker_ = std::thread([this, path, width, height] {
    picture_ = MakeBackgroundPicture(path, width, height);
    done_ = true;
  });
}

void BackgroundLoad::Finish() {
  if (!worker_.joinable()) return;
  worker_.join();
  if (!picture_) picture_ = MakeBackgroundPicture(path_, width_, height_);
  StoreBackground(kSlotBackground, std::move(picture_));
}

void BackgroundLoad::Cancel() {
  if (worker_.joinable()) worker_.join();
  picture_.reset();
}
