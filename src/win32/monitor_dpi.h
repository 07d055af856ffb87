#pragma once
// The dots per inch of the monitor a window shows on, and the frame and work area there. The
// calls that tell them per monitor came with Windows 8.1 and 10; on older systems each falls
// back to the system's one DPI.
#include <windows.h>

#include "window/window_description.h"

namespace seo::win32 {

// The DPI of the window's monitor.
int DpiOfWindow(HWND window);
// The DPI of the monitor.
int DpiOfMonitor(HMONITOR monitor);
// The primary monitor, where a new window shows.
HMONITOR PrimaryMonitor();
// The monitor's work area (the screen without the taskbar).
RECT WorkAreaOf(HMONITOR monitor);

// How much larger a frame of that style makes the client area, at the DPI.
window::Size FrameSize(DWORD style, DWORD exStyle, int dpi);

}  // namespace seo::win32
