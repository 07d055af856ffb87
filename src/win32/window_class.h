#pragma once
// The main window's class and frame on the Win32 API.
#include <windows.h>

namespace seo::win32 {

inline constexpr wchar_t kMainWindowClass[] = L"SeoRewriterMainWindow";
// A fixed frame: a caption with the system menu and the minimise button, nothing to resize.
inline constexpr DWORD kMainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// Registers the class once per process: the program's icon, the button face as background.
void RegisterMainWindowClass(WNDPROC procedure);

// The outer size of the window whose client area is the described one at the scale, on a
// monitor of that DPI.
SIZE MainWindowSize(double scale, int dpi);

// The scale the window takes on the monitor: its DPI's, or less where that would not fit.
double MainWindowScale(HMONITOR monitor, int dpi);

// Where the window sits at the scale, its frame included, centred on the monitor's work area,
// its title bar never above the work area's top (window/window_placement.h).
RECT CentredMainWindowRect(HMONITOR monitor, int dpi, double scale);

}  // namespace seo::win32
