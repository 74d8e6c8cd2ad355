// The grid model. Input: grid size, screen size (any 32-bit numbers), points
// (any float, NaN and infinities included), a stored pattern and a drawing.
// Properties:
// - the layout never overflows (UBSan) and the panel is centred;
// - the hit test finds exactly the dot an independent computation from the
//   grid's pitch finds, on the lock window and on the dialog panel;
// - the drawing rule keeps every dot once, within the grid;
// - a stored pattern judged usable opens for its own dots drawn in order
//   and not for an empty drawing; one judged unusable either opens for
//   anything or not for its own dots.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "lockscreen/rules/GridModel.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// The dot under (x, y) from the grid's arithmetic: columns `pitch` apart from
// `first`, each dot `size` wide; left edge in, top edge out. The column and
// row are estimated by division, then the edges are compared exactly (an
// estimate can be one off where a subtraction rounds).
int32_t DotByPitch(double firstX, double firstY, double pitch, double size, int n, double x, double y) {
  if (std::isnan(x) || std::isnan(y)) return -1;
  // Clamped, so that far away the loop below still steps.
  const double col = std::fmax(-2.0, std::fmin(n + 1.0, std::floor((x - firstX) / pitch)));
  const double row = std::fmax(-2.0, std::fmin(n + 1.0, std::floor((y - firstY) / pitch)));
  for (double c = col - 1; c <= col + 1; ++c) {
    for (double r = row - 1; r <= row + 1; ++r) {
      if (c < 0 || c >= n || r < 0 || r >= n) continue;
      const double left = firstX + c * pitch, top = firstY + r * pitch;
      if (left <= x && x < left + size && top < y && y < top + size) {
        return static_cast<int32_t>(r) * n + static_cast<int32_t>(c) + 1;
      }
    }
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const int gridSize = in.Take<uint8_t>() % 4;  // 3 is unknown: lays out 3 x 3
  const int32_t width = in.Take<int32_t>(), height = in.Take<int32_t>();
  GridLayout g;
  ComputeGridLayout(g, gridSize, width, height);
  ComputeAlarmPicturePlace(g, width, height);
  const int n = g.GridDim;
  FUZZ_CHECK(n == (gridSize > 2 ? 3 : gridSize + 3));
  FUZZ_CHECK(std::fabs(g.LockDots[0].Left - (static_cast<double>(width) - g.PanelSize) / 2.0) <= 0.5);
  FUZZ_CHECK(std::fabs(g.LockDots[0].Top - (static_cast<double>(height) - g.PanelSize) / 2.0) <= 0.5);

  const double lockX = static_cast<double>(g.LockDots[1].Left), lockY = static_cast<double>(g.LockDots[1].Top);
  const double dialogPitch = n > 1 ? g.DialogDots[2].Left - g.DialogDots[1].Left : 0;
  for (int i = 0; i < 8 && in.Left() >= 8; ++i) {
    // Points near the grid most of the time, anywhere otherwise.
    const uint8_t mode = in.Take<uint8_t>();
    float x = in.Take<float>(), y = in.Take<float>();
    if (mode % 4 != 0 && std::isfinite(x) && std::isfinite(y)) {
      x = static_cast<float>(lockX + std::fmod(x, 400.0f));
      y = static_cast<float>(lockY + std::fmod(y, 400.0f));
    }
    const int32_t hit = HitTestDot(g.LockDots.data(), g.DotCount(), x, y);
    const int32_t expected = DotByPitch(lockX, lockY, 74, 34, n, x, y);
    if (hit != expected) {
      std::fprintf(stderr, "grid %d, corner %d %d, point %.17g %.17g: hit %d, expected %d\n", n, g.LockDots[1].Left,
                   g.LockDots[1].Top, static_cast<double>(x), static_cast<double>(y), hit, expected);
    }
    FUZZ_CHECK(hit == expected);
    const float px = std::isfinite(x) ? std::fmod(x, 330.0f) : x, py = std::isfinite(y) ? std::fmod(y, 330.0f) : y;
    FUZZ_CHECK(HitTestDot(g.DialogDots.data(), g.DotCount(), px, py) ==
               DotByPitch(g.DialogDots[1].Left, g.DialogDots[1].Top, dialogPitch, 36, n, px, py));
  }

  // The drawing rule.
  const int dotCount = g.DotCount();
  PatternDraft draft(dotCount);
  std::vector<int32_t> entered;
  const std::size_t moves = in.Take<uint8_t>() % 64;
  for (std::size_t i = 0; i < moves && !in.Empty(); ++i) {
    const int32_t dot = static_cast<int32_t>(in.Take<uint8_t>() % (dotCount + 2)) - 1;  // -1: no dot
    draft.Enter(dot);
  }
  std::set<int32_t> seen;
  for (int i = 1; i <= draft.DotCount(); ++i) {
    const int32_t dot = draft.Dots()[static_cast<std::size_t>(i)];
    if (dot == 0) continue;
    FUZZ_CHECK(dot >= 1 && dot <= dotCount);
    FUZZ_CHECK(seen.insert(dot).second);
  }

  // A stored pattern against drawings of it.
  PatternArray stored{};
  const std::size_t length = in.Take<uint8_t>() % kPatternLength;
  for (std::size_t i = 1; i <= length && !in.Empty(); ++i) {
    const int8_t v = in.Take<int8_t>();
    stored[i] = v % 3 == 0 ? 0 : v % 30;  // zeros, repeats and dots past the grid turn up
  }
  PatternDraft own(dotCount);
  for (int i = 1; i <= dotCount; ++i) {
    // Only dots of the grid can be drawn.
    const int32_t dot = stored[static_cast<std::size_t>(i)];
    if (dot >= 1 && dot <= dotCount) own.Enter(dot);
  }
  const PatternDraft empty(dotCount);
  const bool opensForOwn = PatternAccepted(stored, own.Dots(), dotCount);
  const bool opensForNothing = PatternAccepted(stored, empty.Dots(), dotCount);
  if (StoredPatternUsable(stored, dotCount)) {
    FUZZ_CHECK(opensForOwn && !opensForNothing);
  } else {
    FUZZ_CHECK(opensForNothing || !opensForOwn);
  }
  return 0;
}
