#pragma once
// Keys the keyboard hook takes from the system and hands to one window of the
// program (the pattern window). The keys travel through this mailbox, and the
// message to the window only says that keys are waiting: a message that
// another program posts to the window carries no key.
#include <windows.h>

#include <cstdint>
#include <vector>

namespace KeyHandOver {

struct HandedKey {
  uint32_t Vk = 0;
  bool Repeat = false;  // the key was already down (auto-repeat)
};

// The window that receives the keys and the message it is nudged with
// (nullptr: none; keys given then are dropped). Any thread.
void SetReceiver(HWND window, UINT message);
bool HasReceiver();
// Queues a key and nudges the receiver (the hook's thread). False without a receiver.
bool Give(HandedKey key);
// The keys queued since the last call, oldest first (the receiver's thread).
std::vector<HandedKey> Take();

}  // namespace KeyHandOver
