/*
 * Finds the DPI of a window or monitor, a monitor's work area and the frame size at a DPI. Each
 * per-monitor call is looked up by name at run time, and the older call that knows only the
 * system's one DPI is used when it is absent or fails. The looked-up entries sit in function
 * statics, so each is searched for once, on the first call.
 */
#include "win32/monitor_dpi.h"

namespace seo::win32 {
namespace {

// Looked up at run time: the import library of an older toolchain, or an older system, may
// lack them.
template <typename Function>
Function Entry(const wchar_t* library, const char* name) {
    // A library already loaded is taken as it is; only one not yet loaded is loaded here.
    HMODULE module = ::GetModuleHandleW(library);
    if (!module) module = ::LoadLibraryW(library);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

int SystemDpi() {
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // A screen device context that reports no vertical DPI counts as the default 96.
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

int DpiOfWindow(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = Entry<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
    if (getDpiForWindow && window) {
        // A result of 0 means the window gave no DPI, so its monitor is asked instead.
        if (const UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
    }
    // A null window also lands here, and MONITOR_DEFAULTTOPRIMARY then gives the primary monitor.
    return DpiOfMonitor(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY));
}

int DpiOfMonitor(HMONITOR monitor) {
    // MDT_EFFECTIVE_DPI is 0.
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto getDpiForMonitor = Entry<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0, y = 0;
    // Only the vertical value is used, the same axis as LOGPIXELSY in the fallback.
    if (getDpiForMonitor && monitor && SUCCEEDED(getDpiForMonitor(monitor, 0, &x, &y)) && y > 0) {
        return static_cast<int>(y);
    }
    return SystemDpi();
}

// The primary monitor's top left corner is always the point (0, 0) of the virtual screen.
HMONITOR PrimaryMonitor() { return ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY); }

RECT WorkAreaOf(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // Without the monitor's information, the system's work area of the primary monitor is used.
    if (monitor && ::GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT area{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

window::Size FrameSize(DWORD style, DWORD exStyle, int dpi) {
    using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = Entry<AdjustForDpiFunction>(L"user32.dll", "AdjustWindowRectExForDpi");
    RECT frame{0, 0, 0, 0};
    // A failed per-DPI call may have changed the rectangle, so it is reset before the older call,
    // which measures at the system DPI whatever dpi asks.
    if (!adjustForDpi || !adjustForDpi(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
        frame = RECT{0, 0, 0, 0};
        ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    }
    // From an empty client area, a frame of (-8, -31, 8, 8) gives an extra of 16 by 39.
    return {frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace seo::win32
