#pragma once
// The DPI of monitors and windows. The program declares itself per-monitor
// DPI aware, so Windows tells it the real DPI of each monitor and does not
// stretch its windows; each window lays itself out at the DPI of the monitor
// it stands on (core/rules/DpiScale.h scales the 96-DPI design lengths).
// Older systems without the per-monitor calls answer the system DPI.
#include <windows.h>

#include <cstdint>

uint32_t DpiOfMonitor(HMONITOR monitor);
uint32_t DpiOfWindow(HWND hwnd);
uint32_t PrimaryMonitorDpi();
// The DPI of the monitor nearest to a point on the virtual screen (where a
// window is about to open).
uint32_t DpiAtPoint(POINT point);
// The DPI the system reports for the whole session (the primary monitor's at log-on).
uint32_t SystemDpi();
