/*
 * Lays out the pattern grid for the lock window and the dialog panels, hit-tests pointer positions
 * against those tables, and keeps a pattern being drawn in PatternDraft. A layout must be computed
 * before HitTestDot or painting reads it. Stored and drawn patterns are compared through
 * PatternKey strings, and StoredPatternUsable checks whether a stored one can ever be matched.
 * PatternDots and PatternLines turn any pattern array into what is painted.
 */
#include "lockscreen/rules/GridModel.h"

#include "core/rules/PatternVerifier.h"

#include <algorithm>

#include "core/rules/TextRules.h"

// The program's single shared layout, filled by ComputeGridLayout before anything reads dot
// positions from it.
GridLayout PatternGrid::Grid;

void ComputeGridLayout(GridLayout& layout, int gridSize, int32_t screenWidth, int32_t screenHeight, uint32_t dpi) {
  // A DPI of 0 is taken to mean the design DPI.
  if (dpi == 0) dpi = kDesignDpi;
  // The tables hold at most 5 x 5 dots; any other size lays out the 3 x 3 grid.
  if (gridSize < 0 || gridSize > 2) gridSize = 0;
  const int32_t n = gridSize + 3;
  layout.Dpi = dpi;
  layout.GridDim = n;
  // At 96 DPI, n = 3 gives 102 + 80 + 60 = 242 pixels and n = 5 gives 170 + 160 + 60 = 390.
  layout.PanelSize = ScaleForDpi(34 * n + 40 * (n - 1) + 60, dpi);
  const int32_t dotRadius = LockDotSize(dpi) / 2, ringRadius = LockRingSize(dpi) / 2;
  DotLayout& panel = layout.LockDots[0];
  // In double: the difference of two 32-bit numbers need not fit in one.
  // Half of it does, and so does every dot position derived from it.
  panel.Left = RoundHalfEven((static_cast<double>(screenWidth) - layout.PanelSize) / 2.0);
  panel.Top = RoundHalfEven((static_cast<double>(screenHeight) - layout.PanelSize) / 2.0);

  // The dialog pitch for n = 3 is (320 - 108 - 48) / 2 + 36 = 118, and n = 4 gives 79; both are
  // capped to 72. Only n = 5 stays below the cap: 92 / 4 + 36 = 59.
  int32_t pitch = RoundHalfEven((320.0 - 36.0 * n - 48.0) / (n - 1) + 36.0);
  if (pitch > 72) pitch = 72;
  // Centres the span of dot corners in 284 = 320 - 36: for n = 3, (284 - 144) / 2 = 70 gives dots
  // at 70, 142 and 214, and the last one ends at 250.
  const int32_t offset = RoundHalfEven((284.0 - (n - 1) * pitch) / 2.0);

  for (int32_t k = 1; k <= n * n; ++k) {
    // Dots are numbered row by row, so on 3 x 3 dot 5 is row 1, column 1, the middle dot.
    const int32_t r = (k - 1) / n;
    const int32_t c = (k - 1) % n;
    // At 96 DPI the columns lie at 30, 104 and 178; the 34-pixel dot at 178 ends at 212, which
    // leaves 30 pixels to the edge of the 242-pixel panel.
    const int32_t panelX = ScaleForDpi(74 * c + 30, dpi);
    const int32_t panelY = ScaleForDpi(74 * r + 30, dpi);
    const int32_t x = panel.Left + panelX;
    const int32_t y = panel.Top + panelY;
    DotLayout& d = layout.LockDots[k];
    d.Left = x;
    d.Top = y;
    d.Size = 2 * dotRadius;
    d.CenterX = x + dotRadius;
    d.CenterY = y + dotRadius;
    d.RingLeft = d.CenterX - ringRadius;
    d.RingTop = d.CenterY - ringRadius;
    d.RingSize = 2 * ringRadius;
    d.PanelX = panelX;
    d.PanelY = panelY;

    DotLayout& g = layout.DialogDots[k];
    g.Left = offset + pitch * c;
    g.Top = offset + pitch * r;
    g.Size = 36;
    g.CenterX = g.Left + 18;
    g.CenterY = g.Top + 18;
  }
}

void ComputeAlarmPicturePlace(GridLayout& layout, int32_t screenWidth, int32_t screenHeight, uint32_t dpi) {
  layout.LockDots[kAlarmPictureEntry].Left =
      RoundHalfEven((static_cast<double>(screenWidth) - AlarmPictureWidth(dpi)) / 2.0);
  layout.LockDots[kAlarmPictureEntry].Top =
      RoundHalfEven((static_cast<double>(screenHeight) - AlarmPictureHeight(dpi)) / 2.0);
}

int32_t HitTestDot(const DotLayout* dots, int dotCount, float x, float y) {
  for (int k = 1; k <= dotCount; ++k) {
    const DotLayout& d = dots[k];
    // Compared in double: a float holds the pointer exactly, but not every
    // 32-bit position, and the sum of a position and a size need not fit in 32 bits.
    const double left = d.Left, top = d.Top, size = d.Size;
    // The left edge counts as inside; the top, right and bottom edges do not.
    if (left <= x && x < left + size && top < y && y < top + size) return k;
  }
  return -1;
}

void PatternDraft::Reset(int dotCount) {
  // Makes dotCount + 1 zeros, with index 0 unused; a negative dotCount leaves one element, so
  // nothing can be drawn.
  dots_.assign(static_cast<std::size_t>(std::max(dotCount, 0)) + 1, 0);
  lastDot_ = -1;
}

bool PatternDraft::Contains(int32_t dot) const { return std::find(dots_.begin() + 1, dots_.end(), dot) != dots_.end(); }

int PatternDraft::Count() const {
  return static_cast<int>(std::count_if(dots_.begin() + 1, dots_.end(), [](int32_t d) { return d != 0; }));
}

bool PatternDraft::Enter(int32_t dot) {
  // The pointer still resting on the dot it entered changes nothing.
  if (dot == -1 || dot == lastDot_) return false;
  // Set before the duplicate check, so passing back over an already drawn dot makes it the last
  // dot without appending it.
  lastDot_ = dot;
  if (Contains(dot)) return false;
  // The first zero is the free slot; with none free, the dot is dropped.
  auto slot = std::find(dots_.begin() + 1, dots_.end(), 0);
  if (slot == dots_.end()) return false;
  *slot = dot;
  return true;
}

bool PatternDraft::TakeBack() {
  auto end = std::find(dots_.begin() + 1, dots_.end(), 0);
  if (end == dots_.begin() + 1) return false;
  *(end - 1) = 0;
  // Taking back the only dot clears the last dot so that dot can be entered again at once; with 4,
  // 5, 6 drawn, removing 6 makes 5 the last dot.
  lastDot_ = end - 1 == dots_.begin() + 1 ? -1 : *(end - 2);
  return true;
}

std::wstring PatternKey(const int32_t* pattern, std::size_t length, int dotCount) {
  std::wstring key;
  // Stops at dotCount or at the array's end, whichever comes first; zeros are skipped, so 1, 0, 2
  // has the same key as 1, 2.
  for (int i = 1; i <= dotCount && static_cast<std::size_t>(i) < length; ++i) {
    if (pattern[i] != 0) {
      // The leading blank keeps 1, 2 (" 1 2") apart from 12 (" 12").
      key += L' ';
      key += DecimalText(pattern[i]);
    }
  }
  return key;
}

std::wstring PatternKey(const PatternArray& pattern, int dotCount) {
  return PatternKey(pattern.data(), pattern.size(), dotCount);
}

std::wstring PatternKey(const std::vector<int32_t>& pattern, int dotCount) {
  return PatternKey(pattern.data(), pattern.size(), dotCount);
}

bool PatternAccepted(const PatternArray& stored, const std::vector<int32_t>& drawn, int dotCount) {
  const std::wstring storedKey = PatternKey(stored, dotCount);
  // With no non-zero element stored the key is empty, and any drawing opens the lock.
  if (TrimNull(storedKey).empty()) return true;
  return storedKey == PatternKey(drawn, dotCount);
}

bool StoredPatternUsable(const PatternArray& pattern, int dotCount) {
  // A non-zero element 0 sends the check to the verifier form; a plain pattern keeps element 0 at
  // 0.
  if (pattern[0] != 0) return StoredFormOf(pattern) == StoredPatternForm::Verifier;
  // The array must hold index dotCount.
  if (dotCount < 1 || static_cast<std::size_t>(dotCount) >= pattern.size()) return false;
  std::vector<bool> seen(static_cast<std::size_t>(dotCount) + 1, false);
  bool any = false;
  for (int i = 1; i <= dotCount; ++i) {
    const int32_t dot = pattern[static_cast<std::size_t>(i)];
    if (dot == 0) continue;
    // On 3 x 3, a 10 or a second 5 makes the pattern unusable.
    if (dot < 1 || dot > dotCount || seen[static_cast<std::size_t>(dot)]) return false;
    seen[static_cast<std::size_t>(dot)] = true;
    any = true;
  }
  // An array of only zeros is unusable.
  return any;
}

void SetDefaultPattern(ConfigRecord& record) {
  // The same shape on every size: up the left column, across the diagonal,
  // up the right column. (Drawable on its own grid, every dot once.)
  static const std::vector<int32_t> kDefaults[3] = {
      {7, 4, 1, 5, 9, 6, 3},
      {13, 9, 5, 1, 6, 11, 16, 12, 8, 4},
      {21, 16, 11, 6, 1, 7, 13, 19, 25, 20, 15, 10, 5},
  };
  // Element 0 is left as it was.
  for (std::size_t i = 1; i < kPatternLength; ++i) record.Pattern[i] = 0;
  if (record.GridSize > 2) return;
  const auto& dots = kDefaults[record.GridSize];
  for (std::size_t i = 0; i < dots.size(); ++i) record.Pattern[i + 1] = dots[i];
}

std::vector<int32_t> PatternDots(const int32_t* pattern, std::size_t length, int dotCount) {
  std::vector<int32_t> dots;
  for (int i = 1; i <= dotCount && static_cast<std::size_t>(i) < length; ++i) {
    // Numbers outside 1..dotCount are dropped, so 1, 12, 3 on 3 x 3 gives dots 1 and 3 and one
    // line between them.
    if (pattern[i] >= 1 && pattern[i] <= dotCount) dots.push_back(pattern[i]);
  }
  return dots;
}

std::vector<std::pair<int32_t, int32_t>> PatternLines(const int32_t* pattern, std::size_t length, int dotCount) {
  const std::vector<int32_t> dots = PatternDots(pattern, length, dotCount);
  std::vector<std::pair<int32_t, int32_t>> lines;
  // n dots give n - 1 lines; one dot or none gives no line.
  for (std::size_t i = 1; i < dots.size(); ++i) lines.emplace_back(dots[i - 1], dots[i]);
  return lines;
}
