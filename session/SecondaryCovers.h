#pragma once
// Covers for every monitor other than the primary one. The cover window and
// the pattern window lie on the primary screen; each other monitor gets a
// topmost window of its own showing the background picture. They are shown
// and hidden together with the cover by the lock sequence, keep themselves on
// top while shown, and pass mouse activity on to the cover.
#include <windows.h>

#include <memory>
#include <vector>

class CoverEvents;
class SecondaryCover;

class SecondaryCovers {
 public:
  // Mouse activity on the covers is reported to `events` (may be null).
  explicit SecondaryCovers(CoverEvents* events);
  ~SecondaryCovers();
  SecondaryCovers(const SecondaryCovers&) = delete;
  SecondaryCovers& operator=(const SecondaryCovers&) = delete;

  // One cover per non-primary monitor, as the monitors are now.
  void Show();
  void Hide();
  // Draws the shown covers again (the background picture is there now).
  void Repaint();
  // Puts every shown cover back on top (without taking the focus).
  void Raise();
  // True when another program's window lies above one of the shown covers.
  bool ForeignWindowAboveAny() const;
  std::vector<HWND> Windows() const;

 private:
  CoverEvents* events_;
  std::vector<std::unique_ptr<SecondaryCover>> covers_;
};
