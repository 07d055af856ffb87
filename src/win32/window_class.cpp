/*
 * Registers the main window's class and works out its outer size, its scale and its centred place
 * on a monitor. The size and place functions both take the frame from FrameSize for
 * kMainWindowStyle at the monitor's DPI, so the rectangle and the size agree.
 */
#include "win32/window_class.h"

#include "win32/monitor_dpi.h"
#include "window/window_description.h"
#include "window/window_scale.h"
#include "window/window_placement.h"

namespace seo::win32 {

void RegisterMainWindowClass(WNDPROC procedure) {
    // A function-local static runs its lambda once per process. Later calls change nothing even
    // with a different procedure, and a failed registration is never retried.
    static const bool registered = [procedure] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
        // The icon is the module's resource with ID 1.
        windowClass.hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        windowClass.lpszClassName = kMainWindowClass;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

// This is the scaled client plus the frame's totals, e.g. a frame 16 wide and 39 tall adds exactly
// 16 and 39 to the scaled client.
SIZE MainWindowSize(double scale, int dpi) {
    const window::Size client = window::Scaled(window::kClientSize, scale);
    const window::Size frame = FrameSize(kMainWindowStyle, 0, dpi);
    return SIZE{client.width + frame.width, client.height + frame.height};
}

double MainWindowScale(HMONITOR monitor, int dpi) {
    const RECT area = WorkAreaOf(monitor);
    // Only the work area's width and height reach the scale; its origin does not matter here.
    return window::WindowScale(window::kClientSize, FrameSize(kMainWindowStyle, 0, dpi), dpi,
                               {area.right - area.left, area.bottom - area.top});
}

RECT CentredMainWindowRect(HMONITOR monitor, int dpi, double scale) {
    const SIZE size = MainWindowSize(scale, dpi);
    const window::Size frame = FrameSize(kMainWindowStyle, 0, dpi);
    const RECT area = WorkAreaOf(monitor);
    // The placement needs only the frame's totals; the title bar is all of it above the client.
    const window::Point corner =
        window::PlaceWindow(window::Scaled(window::kClientSize, scale),
                            window::FrameMargins{frame.width / 2, frame.height, frame.width - frame.width / 2, 0},
                            window::Rect{area.left, area.top, area.right - area.left, area.bottom - area.top});
    // The corner comes from the placement, and the extent from MainWindowSize, so the rectangle's
    // size equals that function's result.
    return RECT{corner.x, corner.y, corner.x + size.cx, corner.y + size.cy};
}

}  // namespace seo::win32
