#include "core/rules/EffectTimeline.h"

#include <algorithm>

void RunTimedEffect(int32_t lastStep, int32_t frameMs, EffectClock& clock,
                    const std::function<void(int32_t from, int32_t to)>& show) {
  if (lastStep < 0) return;
  if (frameMs < 1) frameMs = 1;
  const int64_t start = clock.NowMs();
  const int64_t end = static_cast<int64_t>(lastStep + 1) * frameMs;
  int64_t frameCost = 0;  // how long the last frame took to draw and push
  int32_t shown = -1;
  while (shown < lastStep) {
    const int64_t elapsed = std::max<int64_t>(0, clock.NowMs() - start);
    int64_t due = std::min<int64_t>(lastStep, elapsed / frameMs);
    // When no further frame would finish before the end, this one shows the last step.
    if (due > shown && elapsed + 2 * frameCost >= end) due = lastStep;
    if (due <= shown) {
      // Ahead of time: wait for the next step's moment.
      const int64_t wait = static_cast<int64_t>(shown + 1) * frameMs - elapsed;
      clock.Sleep(static_cast<int>(std::max<int64_t>(1, wait)));
      continue;
    }
    const int64_t before = clock.NowMs();
    show(shown + 1, static_cast<int32_t>(due));
    frameCost = std::max<int64_t>(0, clock.NowMs() - before);
    shown = static_cast<int32_t>(due);
  }
  const int64_t left = end - (clock.NowMs() - start);
  if (left > 0) clock.Sleep(static_cast<int>(left));
}
