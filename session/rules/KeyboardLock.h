#pragma once
// What the keyboard lock does with one low-level keyboard event.
#include <cstdint>

struct KeyEventVerdict {
  bool Swallow = false;          // return non-zero instead of passing the event on
  bool ClearMonitorOff = false;  // a key was pressed or released: the monitor is in use again
};

// nCode and message as the hook receives them (HC_ACTION = 0; WM_KEYDOWN,
// WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP), vkCode from the event record.
// Every key down and up is swallowed except Esc; other codes and messages pass.
KeyEventVerdict JudgeKeyEvent(int nCode, uint32_t message, uint32_t vkCode);
