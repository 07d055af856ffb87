// Where the window opens: centred in the work area, its title bar never above the work area's
// top nor its left edge beyond the left, whatever the screen's size and place.
#include "window/window_placement.h"

#include <gtest/gtest.h>

namespace seo::window {
namespace {

// One screen: the layout's client size, the frame around it, the work area, and the outer window's
// top-left corner that is expected.
struct PlacementCase {
    const char* name;
    Size client;
    FrameMargins frame;
    Rect workArea;
    Point expected;
};

constexpr Size kClient{864, 616};
constexpr FrameMargins kFrame{3, 27, 3, 3};  // outer 870 x 646

// Centring works on the outer size 870 x 646. On 1280 x 1024 that gives (1280 - 870) / 2 = 205 and
// (1024 - 646) / 2 = 189. Where the work area is too short or too narrow, that axis takes the work
// area's own top or left, such as 0 or -600.
const PlacementCase kPlacementTable[] = {
    {"a large screen: centred", kClient, kFrame, {0, 0, 1280, 1024}, {205, 189}},
    {"a task bar at the top: centred below it", kClient, kFrame, {0, 40, 1280, 984}, {205, 209}},
    {"a second monitor left of the first", kClient, kFrame, {-1920, 0, 1920, 1080}, {-1395, 217}},
    {"a monitor above the first", kClient, kFrame, {0, -1024, 1280, 1024}, {205, -835}},
    {"exactly the window's size", kClient, kFrame, {0, 0, 870, 646}, {0, 0}},
    {"too short: the title bar at the top", kClient, kFrame, {0, 0, 1366, 600}, {248, 0}},
    {"too short below a top task bar", kClient, kFrame, {0, 30, 1366, 570}, {248, 30}},
    {"too short on a monitor above", kClient, kFrame, {100, -600, 1366, 600}, {348, -600}},
    {"too narrow and too short", kClient, kFrame, {0, 0, 800, 600}, {0, 0}},
    {"too narrow on a monitor left", kClient, kFrame, {-800, 0, 800, 1024}, {-800, 189}},
    {"no frame", kClient, {0, 0, 0, 0}, {0, 0, 1280, 1024}, {208, 204}},
};

TEST(WindowPlacement, Table) {
    for (const PlacementCase& c : kPlacementTable) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceWindow(c.client, c.frame, c.workArea), c.expected);
    }
}

// The assumed frame must add exactly the difference between the described outer and client sizes,
// and it must have a title bar.
TEST(WindowPlacement, AssumedFrameMakesTheDescribedOuterSize) {
    const FrameMargins frame = AssumedFrame();
    EXPECT_EQ(kClientSize.width + frame.left + frame.right, kOuterSize.width);
    EXPECT_EQ(kClientSize.height + frame.top + frame.bottom, kOuterSize.height);
    EXPECT_GT(frame.top, 0);
}

}  // namespace
}  // namespace seo::window
