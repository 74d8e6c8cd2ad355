// The pattern from the keyboard and the keyboard lock's hand-over. Input: a
// grid size, then key events (code, repeat flag, message kind).
// Properties:
// - the ring is hidden or on a dot of the grid, and arrows never take a dot;
// - the pattern holds each dot once, numbered within the grid, and is the
//   dots taken so far minus those taken back;
// - a repeated key takes, takes back, clears and finishes nothing;
// - Enter finishes only a pattern of at least one dot;
// - the keyboard lock hands over only key presses of pattern keys, swallows
//   everything it hands over, and never hands over without the keyboard option.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "lockscreen/rules/PatternKeys.h"
#include "session/rules/KeyboardLock.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const int gridDim = in.Take<uint8_t>() % 3 + 3;
  const int dotCount = gridDim * gridDim;
  const uint8_t options = in.Take<uint8_t>();
  const bool lockAll = options & 1, handOver = options & 2;
  PatternKeys keys;
  PatternDraft draft(dotCount);
  KeyboardLockRule rule(lockAll, {}, handOver);
  // Pattern keys most of the time, any code otherwise.
  const uint32_t kKeys[] = {PatternVk::Left, PatternVk::Right, PatternVk::Up,     PatternVk::Down,
                            PatternVk::Space, PatternVk::Back, PatternVk::Return, PatternVk::Escape,
                            PatternVk::Digit1 + 4, PatternVk::Numpad1 + 6};
  const uint32_t kMessages[] = {0x100, 0x101, 0x104, 0x105};
  while (!in.Empty()) {
    const uint8_t pick = in.Take<uint8_t>();
    const uint8_t flags = in.Take<uint8_t>();
    uint32_t vk = pick < 160 ? kKeys[pick % 10] : pick;
    if (pick >= 160 && (flags & 8)) vk = PatternVk::Digit1 + pick % 9;
    const bool repeat = flags & 1;

    const std::vector<int32_t> before = PatternDots(draft.Dots(), dotCount);
    const PatternKeyResult result = keys.Press(vk, repeat, gridDim, draft);
    const std::vector<int32_t> after = PatternDots(draft.Dots(), dotCount);
    FUZZ_CHECK(keys.Focus() >= 0 && keys.Focus() <= dotCount);
    FUZZ_CHECK(static_cast<int>(after.size()) == draft.Count());
    FUZZ_CHECK(std::set<int32_t>(after.begin(), after.end()).size() == after.size());
    for (int32_t dot : after) FUZZ_CHECK(dot >= 1 && dot <= dotCount);
    if (!IsPatternKey(vk)) FUZZ_CHECK(result == PatternKeyResult::Ignored && after == before);
    if (repeat || vk == PatternVk::Left || vk == PatternVk::Right || vk == PatternVk::Up || vk == PatternVk::Down) {
      FUZZ_CHECK(after == before);
      FUZZ_CHECK(result != PatternKeyResult::Finished);
    }
    if (result == PatternKeyResult::Finished) FUZZ_CHECK(vk == PatternVk::Return && !after.empty());
    if (after.size() > before.size()) {
      FUZZ_CHECK(after.size() == before.size() + 1 && std::equal(before.begin(), before.end(), after.begin()));
    }
    if (after.size() < before.size()) FUZZ_CHECK(vk == PatternVk::Back || vk == PatternVk::Escape);
    if (after.size() < before.size() && vk == PatternVk::Back) {
      FUZZ_CHECK(after.size() + 1 == before.size() && std::equal(after.begin(), after.end(), before.begin()));
    }

    const uint32_t message = kMessages[(flags >> 1) % 4];
    const KeyEventVerdict v = rule.Judge(0, message, vk);
    if (v.HandOver) FUZZ_CHECK(lockAll && handOver && v.Swallow && message == 0x100 && IsPatternKey(vk));
    if (v.Repeat) FUZZ_CHECK(v.HandOver);
  }
  return 0;
}
