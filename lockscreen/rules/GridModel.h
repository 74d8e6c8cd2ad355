#pragma once
// The pattern grid: dot numbering, where every dot lies on the lock window
// and on the 320-pixel dialog panels, the hit test, the rule by which dots
// join a drawn pattern, the comparison key and the default patterns.
//
// A pattern is an array whose elements 1, 2, ... hold dot numbers (1-based,
// row by row) in drawing order; the first 0 ends it; element 0 is unused.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/rules/ConfigRecord.h"
#include "core/rules/DpiScale.h"

struct DotLayout {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Size = 0;
  int32_t RingLeft = 0;
  int32_t RingTop = 0;
  int32_t RingSize = 0;
  int32_t CenterX = 0;
  int32_t CenterY = 0;
  int32_t PanelX = 0;
  int32_t PanelY = 0;
};

constexpr int kAlarmPictureEntry = 37;  // LockDots entry holding the alarm picture's corner
constexpr int kAlarmPictureWidth = 235;
constexpr int kAlarmPictureHeight = 256;
constexpr int kDialogPanelSize = 320;

// The lock window's sizes at a DPI, from their 96-DPI design. A dot and a ring
// have even diameters (twice the scaled radius), so their centres lie on a
// whole pixel and a ring stays centred over its dot at every DPI.
constexpr int32_t LockDotSize(uint32_t dpi) { return 2 * ScaleForDpi(17, dpi); }       // 34 at 96 DPI
constexpr int32_t LockRingSize(uint32_t dpi) { return 2 * ScaleForDpi(26, dpi); }      // 52: the ring's outer disc
constexpr int32_t LockRingPictureSize(uint32_t dpi) { return LockRingSize(dpi) + 1; }  // 53: its picture
constexpr int32_t LockFocusRingRadius(uint32_t dpi) { return ScaleForDpi(31, dpi); }  // the keyboard's focus ring
constexpr int32_t LockFocusRingWidth(uint32_t dpi) { return ScaleForDpi(3, dpi); }
constexpr int32_t LockPenWidth(uint32_t dpi) { return ScaleForDpi(19, dpi); }          // the drawn pattern's lines
constexpr int32_t LockPanelCorner(uint32_t dpi) { return ScaleForDpi(25, dpi); }       // the panel's rounded corners
constexpr int32_t AlarmPictureWidth(uint32_t dpi) { return ScaleForDpi(kAlarmPictureWidth, dpi); }
constexpr int32_t AlarmPictureHeight(uint32_t dpi) { return ScaleForDpi(kAlarmPictureHeight, dpi); }

struct GridLayout {
  uint32_t Dpi = kDesignDpi;               // the DPI the lock window's entries are laid out at
  int32_t GridDim = 3;                     // dots per side
  int32_t PanelSize = 0;                   // side of the lock window's panel
  std::array<DotLayout, 38> LockDots{};    // 0: panel corner; 1..GridDim^2: dots; 37: alarm picture corner
  std::array<DotLayout, 37> DialogDots{};  // 1..GridDim^2, in pixels of the 320-pixel panel
  int DotCount() const { return GridDim * GridDim; }
};

// The layout tables of the running program.
namespace PatternGrid {
extern GridLayout Grid;
}  // namespace PatternGrid

// Fills Dpi, GridDim, PanelSize, LockDots 0..GridDim^2 and DialogDots 1..GridDim^2.
// Entries above GridDim^2 and entry 37 are left as they are. A gridSize
// outside 0..2 lays out the 3 x 3 grid. The lock window's panel and dots are
// scaled to `dpi` (the screen's size is in real pixels) and centred as at 96 DPI.
void ComputeGridLayout(GridLayout& layout, int gridSize, int32_t screenWidth, int32_t screenHeight,
                       uint32_t dpi = kDesignDpi);

// Entry 37: the alarm picture, at its size for `dpi`, centred on the screen.
void ComputeAlarmPicturePlace(GridLayout& layout, int32_t screenWidth, int32_t screenHeight, uint32_t dpi = kDesignDpi);

// The dot under (x, y) among dots 1..dotCount of the table, or -1.
// Left edge belongs to a dot, top edge does not.
int32_t HitTestDot(const DotLayout* dots, int dotCount, float x, float y);

// A pattern being drawn on one surface: the drawn array and the last dot entered.
class PatternDraft {
 public:
  explicit PatternDraft(int dotCount = 9) { Reset(dotCount); }
  // Clears the drawn array (indices 0..dotCount) and the last dot.
  void Reset(int dotCount);
  // The sequence rule for the dot under the pointer (-1 for none).
  // Returns true when the dot was appended (the caller redraws).
  bool Enter(int32_t dot);
  // Takes the last dot back out (the one entered before it becomes the last
  // dot). Returns false when nothing was drawn.
  bool TakeBack();
  void SetLastDot(int32_t dot) { lastDot_ = dot; }
  int32_t LastDot() const { return lastDot_; }
  bool Contains(int32_t dot) const;
  int Count() const;
  const std::vector<int32_t>& Dots() const { return dots_; }  // index 0 unused
  int DotCount() const { return static_cast<int>(dots_.size()) - 1; }

 private:
  std::vector<int32_t> dots_;
  int32_t lastDot_ = -1;
};

// The comparison key: each non-zero element of indices 1..dotCount as a blank
// followed by its decimal digits, joined with nothing between.
std::wstring PatternKey(const int32_t* pattern, std::size_t length, int dotCount);
std::wstring PatternKey(const PatternArray& pattern, int dotCount);
std::wstring PatternKey(const std::vector<int32_t>& pattern, int dotCount);

// True when the drawn pattern opens the lock against a stored pattern in the
// plain form: same key as the stored one, or nothing stored among indices
// 1..dotCount. (A verifier is checked by deriving its key: core/PatternHash.)
bool PatternAccepted(const PatternArray& stored, const std::vector<int32_t>& drawn, int dotCount);

// True when a stored pattern can be drawn and is needed to unlock: a
// verifier that reads back whole (core/rules/PatternVerifier.h), or in the
// plain form among elements 1..dotCount at least one dot, every dot numbered
// 1..dotCount and none twice (zeros between dots are skipped, as in the key).
// Any other pattern either matches every drawing or none, and a
// configuration holding it is treated as damaged.
bool StoredPatternUsable(const PatternArray& pattern, int dotCount);

// Writes the default pattern of the record's GridSize into its Pattern
// (elements 1..36 cleared first; an unknown size leaves all of them 0).
void SetDefaultPattern(ConfigRecord& record);

// What a pattern shows, wherever it is drawn: a ring on each of its dots and
// a line between each two dots entered one after the other. The dots are the
// elements 1..dotCount in order; zeros and numbers outside 1..dotCount (a
// damaged file) are skipped, and the line joins the dots on either side.
std::vector<int32_t> PatternDots(const int32_t* pattern, std::size_t length, int dotCount);
std::vector<std::pair<int32_t, int32_t>> PatternLines(const int32_t* pattern, std::size_t length, int dotCount);
inline std::vector<int32_t> PatternDots(const std::vector<int32_t>& pattern, int dotCount) {
  return PatternDots(pattern.data(), pattern.size(), dotCount);
}
inline std::vector<std::pair<int32_t, int32_t>> PatternLines(const std::vector<int32_t>& pattern, int dotCount) {
  return PatternLines(pattern.data(), pattern.size(), dotCount);
}
