#include "win32/window_class.h"

#include "win32/monitor_dpi.h"
#include "window/window_description.h"
#include "window/window_scale.h"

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

SIZE MainWindowSize(double scale, int dpi) {
    const window::Size client = window::Scaled(window::kClientSize, scale);
    const window::Size frame = FrameSize(kMainWindowStyle, 0, dpi);
    return SIZE{client.width + frame.width, client.height + frame.height};
}

double MainWindowScale(HMONITOR monitor, int dpi) {
    const RECT area = WorkAreaOf(monitor);
    return window::WindowScale(window::kClientSize, FrameSize(kMainWindowStyle, 0, dpi), dpi,
                               {area.right - area.left, area.bottom - area.top});
}

RECT CentredMainWindowRect(HMONITOR monitor, int dpi, double scale) {
    const SIZE size = MainWindowSize(scale, dpi);
    const RECT area = WorkAreaOf(monitor);
    const int left = area.left + (area.right - area.left - size.cx) / 2;
    const int top = area.top + (area.bottom - area.top - size.cy) / 2;
    return RECT{left, top, left + size.cx, top + size.cy};
}

}  // namespace seo::win32
