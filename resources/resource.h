// Resource ids shared by Padlume.rc and the code that loads them.
#pragma once

// Icon group 1 is the program icon (all sizes); the tray uses these two.
#define IDI_TRAY_NORMAL 101
#define IDI_TRAY_OFF 102
