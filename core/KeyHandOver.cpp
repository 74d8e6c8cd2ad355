/*
 * One mutex-guarded mailbox, made on first use, holds the receiver window, its nudge message and
 * the waiting keys. Give queues a key and posts the nudge, and Take empties the queue on the
 * receiver's side.
 */
#include "core/KeyHandOver.h"

#include <mutex>

namespace {

// At most this many keys wait: a receiver that does not answer gets no flood.
constexpr std::size_t kMaxWaiting = 64;

struct Mailbox {
  std::mutex lock;
  HWND receiver = nullptr;
  UINT message = 0;
  std::vector<KeyHandOver::HandedKey> keys;
};

Mailbox& Box() {
  static Mailbox box;
  return box;
}

}  // namespace

void KeyHandOver::SetReceiver(HWND window, UINT message) {
  Mailbox& box = Box();
  std::lock_guard<std::mutex> hold(box.lock);
  box.receiver = window;
  box.message = message;
  // Keys queued for an earlier receiver are dropped, so a new window never gets them.
  box.keys.clear();
}

bool KeyHandOver::HasReceiver() {
  Mailbox& box = Box();
  std::lock_guard<std::mutex> hold(box.lock);
  return box.receiver != nullptr;
}

bool KeyHandOver::Give(HandedKey key) {
  Mailbox& box = Box();
  HWND receiver = nullptr;
  UINT message = 0;
  {
    std::lock_guard<std::mutex> hold(box.lock);
    if (!box.receiver) return false;
    // With 64 keys waiting, the key is dropped, yet the receiver is still nudged and true is
    // returned.
    if (box.keys.size() < kMaxWaiting) box.keys.push_back(key);
    receiver = box.receiver;
    message = box.message;
  }
  // Posted after the lock is released, with the window and message copied under it.
  PostMessageW(receiver, message, 0, 0);
  return true;
}

std::vector<KeyHandOver::HandedKey> KeyHandOver::Take() {
  Mailbox& box = Box();
  std::lock_guard<std::mutex> hold(box.lock);
  std::vector<HandedKey> keys;
  // The swap leaves the mailbox empty and hands over every queued key at once.
  keys.swap(box.keys);
  return keys;
}
