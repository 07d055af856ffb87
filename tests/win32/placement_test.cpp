// Where the window opens: inside the work area with its title bar, centred where it fits. Run
// in the usual virtual desktop and in one shorter than the window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

TEST(WindowPlacement, TitleBarOpensInsideTheWorkArea) {
    WindowUnderTest window;
    RECT frame{};
    ASSERT_TRUE(::GetWindowRect(window.Window().Handle(), &frame));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(window.Window().Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT area = monitor.rcWork;
    std::printf("window %ld,%ld-%ld,%ld in work area %ld,%ld-%ld,%ld\n", frame.left, frame.top, frame.right,
                frame.bottom, area.left, area.top, area.right, area.bottom);
    EXPECT_GE(frame.top, area.top);
    EXPECT_LT(frame.top, area.bottom);
    EXPECT_GE(frame.left, area.left);
    EXPECT_LT(frame.left, area.right);
    // The title bar is inside: the client area starts below it, still within the work area.
    POINT client{0, 0};
    ::ClientToScreen(window.Window().Handle(), &client);
    EXPECT_GT(client.y, frame.top);
    EXPECT_LE(client.y, area.bottom);
    if (frame.bottom - frame.top <= area.bottom - area.top) {
        // Centred: as much room above as below, to a pixel of rounding.
        EXPECT_LE(std::abs((frame.top - area.top) - (area.bottom - frame.bottom)), 1);
    } else {
        EXPECT_EQ(frame.top, area.top);
    }
}

}  // namespace
}  // namespace seo::win32::testing
