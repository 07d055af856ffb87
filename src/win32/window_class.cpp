#include "win32/window_class.h"

#include "window/window_description.h"
#include "window/window_placement.h"

namespace seo::win32 {

void RegisterMainWindowClass(WNDPROC procedure) {
    static const bool registered = [procedure] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
        windowClass.hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        windowClass.lpszClassName = kMainWindowClass;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

RECT PrimaryWorkArea() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor)) return monitor.rcWork;
    RECT area{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

RECT CentredMainWindowRect() {
    RECT outer{0, 0, window::kClientSize.width, window::kClientSize.height};
    ::AdjustWindowRectEx(&outer, kMainWindowStyle, FALSE, 0);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const window::FrameMargins frame{-outer.left, -outer.top, outer.right - window::kClientSize.width,
                                     outer.bottom - window::kClientSize.height};
    const RECT area = PrimaryWorkArea();
    const window::Point corner = window::PlaceWindow(
        window::kClientSize, frame, window::Rect{area.left, area.top, area.right - area.left, area.bottom - area.top});
    return RECT{corner.x, corner.y, corner.x + width, corner.y + height};
}

}  // namespace seo::win32
