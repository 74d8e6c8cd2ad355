#include "core/BackgroundLoad.h"

#include "core/ImageCache.h"

void BackgroundLoad::Start(const std::wstring& path, int width, int height) {
  Cancel();
  done_ = false;
  worker_ = std::thread([this, path, width, height] {
    picture_ = MakeBackgroundPicture(path, width, height);
    done_ = true;
  });
}

void BackgroundLoad::Finish() {
  if (!worker_.joinable()) return;
  worker_.join();
  StoreBackground(kSlotBackground, std::move(picture_));
}

void BackgroundLoad::Cancel() {
  if (worker_.joinable()) worker_.join();
  picture_.reset();
}
