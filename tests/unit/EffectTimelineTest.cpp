#include "core/rules/EffectTimeline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A clock that moves only when the effect sleeps or pushes a frame.
class FakeClock : public EffectClock {
 public:
  int64_t now = 0;
  int64_t NowMs() override { return now; }
  void Sleep(int ms) override { now += ms; }
};

struct EffectRun {
  std::vector<int32_t> drawn;  // every step drawn, in order
  int frames = 0;
  int64_t duration = 0;
};

EffectRun RunWith(int32_t lastStep, int32_t frameMs, int pushMs) {
  FakeClock clock;
  EffectRun run;
  RunTimedEffect(lastStep, frameMs, clock, [&](int32_t from, int32_t to) {
    for (int32_t s = from; s <= to; ++s) run.drawn.push_back(s);
    ++run.frames;
    clock.now += pushMs;
  });
  run.duration = clock.now;
  return run;
}

}  // namespace

TEST(RunTimedEffect, DrawsEveryStepOnceAndLastsItsNominalTimeWhateverAFrameCosts) {
  struct Case {
    int32_t lastStep, frameMs, pushMs;
    int minFrames, maxFrames;
  };
  // 38 steps of 25 ms: a 1920-pixel screen's blinds (nominal 975 ms).
  const Case cases[] = {
      {38, 25, 0, 39, 39},   // a fast screen: one frame per step
      {38, 25, 24, 39, 39},  // just in time
      {38, 25, 50, 19, 21},  // twice too slow: about every other step shown
      {38, 25, 125, 6, 9},   // a 4K screen under a slow system
      {38, 25, 400, 2, 3},   // slower still
      {38, 25, 2000, 1, 2},  // one frame takes longer than the whole effect
      {31, 30, 17, 32, 32},  // the fade-out
      {0, 25, 10, 1, 1},     // a single step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "steps " << c.lastStep << ", push " << c.pushMs << " ms");
    const EffectRun run = RunWith(c.lastStep, c.frameMs, c.pushMs);
    std::vector<int32_t> all;
    for (int32_t s = 0; s <= c.lastStep; ++s) all.push_back(s);
    EXPECT_EQ(run.drawn, all);
    EXPECT_GE(run.frames, c.minFrames);
    EXPECT_LE(run.frames, c.maxFrames);
    const int64_t nominal = static_cast<int64_t>(c.lastStep + 1) * c.frameMs;
    EXPECT_GE(run.duration, nominal);
    // On time, unless a single frame takes more than half the effect.
    EXPECT_LE(run.duration, 2 * c.pushMs <= nominal ? nominal : nominal + 2 * c.pushMs);
  }
}

TEST(RunTimedEffect, NoStepsDrawsNothing) {
  const EffectRun run = RunWith(-1, 25, 10);
  EXPECT_TRUE(run.drawn.empty());
  EXPECT_EQ(run.duration, 0);
}
