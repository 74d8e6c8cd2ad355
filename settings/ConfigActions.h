#pragma once
// What the settings change outside the configuration record: the start-up
// Run value and the choice of a background picture.
#include <windows.h>

#include <cstdint>

// Writes or deletes the Run value "Ovix PC Lock"; 1 when the value holds this
// program's start-up command afterwards, else 0.
int32_t SetStartupLock(bool Enable);
// Open dialog for a background picture owned by `owner`; 1 and
// Config.BackgroundImage set when one was chosen, 0 when cancelled.
int32_t ChooseBackgroundImage(HWND owner);

// True when a lock can hide fast user switching ("Switch user"): the machine
// policy value is already 1, or this user may write the machine's policy key
// (administrator rights). A standard user's lock leaves it offered.
bool FastUserSwitchingCanBeHidden();
