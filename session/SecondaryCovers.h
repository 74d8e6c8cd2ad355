#pragma once
// Covers for every monitor other than the primary one. The cover window and
// the pattern window lie on the primary screen; each other monitor gets a
// topmost window of its own showing the background picture. They are shown
// and hidden together with the cover by the lock sequence, keep themselves on
// top while shown, and pass mouse activity on to the cover.
#include <windows.h>

#include <vector>

// One cover per non-primary monitor, as the monitors are now.
void ShowSecondaryCovers();
void HideSecondaryCovers();
// Puts every shown secondary cover back on top (without taking the focus).
void RaiseSecondaryCovers();
std::vector<HWND> SecondaryCoverWindows();
