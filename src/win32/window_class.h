#pragma once
// The main window's class and frame on the Win32 API.
#include <windows.h>

namespace seo::win32 {

inline constexpr wchar_t kMainWindowClass[] = L"SeoRewriterMainWindow";
// A fixed frame: a caption with the system menu and the minimise button, nothing to resize.
inline constexpr DWORD kMainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// Registers the class once per process: the program's icon, the button face as background.
void RegisterMainWindowClass(WNDPROC procedure);

// The primary monitor's work area: the screen without its task bars.
RECT PrimaryWorkArea();

// Where a window of the described client size sits, its frame included: centred on the work
// area, its title bar never above the work area's top (window/window_placement.h).
RECT CentredMainWindowRect();

}  // namespace seo::win32
