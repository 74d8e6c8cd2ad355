// Placeholder: replaced by the real implementation.
#include "session/ModHookKeys.h"

void SetKeyboardHook(bool) {}
LRESULT CALLBACK KeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam) { return CallNextHookEx(nullptr, nCode, wParam, lParam); }
