#pragma once
// Effects that keep their time: the blinds and the fade-out show the step the
// elapsed time calls for, and skip the steps the screen could not keep up
// with, so an effect lasts its nominal time on a screen of any size.
#include <cstdint>
#include <functional>

class EffectClock {
 public:
  virtual ~EffectClock() = default;
  virtual int64_t NowMs() = 0;  // any monotonic origin
  virtual void Sleep(int ms) = 0;
};

// Runs the frames of an effect with steps 0..lastStep, step k being due
// k * frameMs after the start. `show(from, to)` draws steps from..to (more
// than one when the previous frame took too long) and pushes them once.
// Returns after the last step's frame time has passed, so the effect lasts
// (lastStep + 1) * frameMs: the last step comes early enough to finish in
// that time, judged by how long the previous frame took. Only frames longer
// than half the effect make it run over.
// Every step is drawn exactly once, in order; the last one always.
void RunTimedEffect(int32_t lastStep, int32_t frameMs, EffectClock& clock,
                    const std::function<void(int32_t from, int32_t to)>& show);
