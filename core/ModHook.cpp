// Placeholder: replaced by the real implementation.
#include "core/ModHook.h"

void InstallHotkeys(HWND) {}
void RemoveHotkeys() {}
LRESULT CALLBACK HotkeyWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProcW(hwnd, msg, wParam, lParam); }
