// The window's scale for a screen's dots per inch and work area, and the layout at a scale.
#include <gtest/gtest.h>

#include "window/window_description.h"
#include "window/window_scale.h"

namespace seo::window {
namespace {

// One screen: its dpi, its work area and the frame's added width and height, with the client area
// the layout should get.
struct ScaleCase {
    const char* name;
    int dpi;
    Size workArea;
    Size frame;
    Size client;  // the client area expected at the scale
};

// The scale starts at dpi / 96 and is lowered to fit the work area less the frame. At 144 dpi on
// 1280 columns, 1.5 would need 1296 + 6, so the width becomes 1274 and the height 616 × 1274 / 864
// ≈ 908. The 100 x 40 row expects 432 x 308, half the layout, at the scale's floor.
constexpr ScaleCase kScaleTable[] = {
    {"96 dpi on a large screen: the layout as described", 96, {1280, 1024}, {6, 29}, {864, 616}},
    {"120 dpi fits whole", 120, {1280, 1024}, {8, 33}, {1080, 770}},
    {"144 dpi on a 1920 x 1040 work area", 144, {1920, 1040}, {8, 36}, {1296, 924}},
    {"192 dpi on a 4K screen", 192, {3840, 2080}, {8, 38}, {1728, 1232}},
    {"144 dpi on 1280 columns: as wide as fits", 144, {1280, 1024}, {6, 29}, {1274, 908}},
    {"192 dpi on 1280 columns: as wide as fits", 192, {1280, 1024}, {8, 38}, {1272, 907}},
    {"a 1366 x 768 laptop at 125 %: as tall as fits", 120, {1366, 728}, {8, 33}, {975, 695}},
    {"96 dpi on an 800 x 600 screen: smaller than described", 96, {800, 600}, {6, 29}, {794, 566}},
    {"the frame alone fills the screen: the smallest scale", 96, {100, 40}, {6, 29}, {432, 308}},
    {"no DPI known: as described", 0, {1280, 1024}, {6, 29}, {864, 616}},
};

TEST(WindowScale, ClientAreaForScreens) {
    for (const ScaleCase& c : kScaleTable) {
        SCOPED_TRACE(c.name);
        const double scale = WindowScale(kClientSize, c.frame, c.dpi, c.workArea);
        const Size client = Scaled(kClientSize, scale);
        EXPECT_EQ(client.width, c.client.width);
        EXPECT_EQ(client.height, c.client.height);
        // Zero dpi asks for no scaling, so the cap there is 1.0.
        EXPECT_LE(scale, c.dpi > 0 ? c.dpi / 96.0 : 1.0) << "never larger than the screen asks";
        EXPECT_GE(scale, kSmallestScale);
        // At the floor the window may still overflow the work area, so the fit is checked only
        // above it.
        if (scale > kSmallestScale) {
            EXPECT_LE(client.width + c.frame.width, c.workArea.width);
            EXPECT_LE(client.height + c.frame.height, c.workArea.height);
        }
    }
}

TEST(WindowScale, ProportionsKeptWhereTheScaleIsLowered) {
    for (const ScaleCase& c : kScaleTable) {
        SCOPED_TRACE(c.name);
        const Size client = Scaled(kClientSize, WindowScale(kClientSize, c.frame, c.dpi, c.workArea));
        // Lowering the scale keeps the aspect ratio within 0.005 of 864 / 616, as in the 975 x 695
        // laptop row.
        EXPECT_NEAR(static_cast<double>(client.width) / client.height,
                    static_cast<double>(kClientSize.width) / kClientSize.height, 0.005);
    }
}

TEST(WindowScale, EveryControlStaysInsideTheClientAreaAndNeighboursStayApart) {
    // 1.4722 and 0.9189 lie near the scales the 1280-column and 800 x 600 rows lead to, 1272 / 864
    // and 794 / 864.
    for (double scale : {1.0, 1.25, 1.4722, 1.5, 2.0, 0.9189}) {
        SCOPED_TRACE(scale);
        const Size client = Scaled(kClientSize, scale);
        for (const ControlDescription& control : Controls()) {
            SCOPED_TRACE(std::string(control.name));
            const Rect scaled = Scaled(control.place, scale);
            EXPECT_GE(scaled.left, 0);
            EXPECT_GE(scaled.top, 0);
            EXPECT_LE(scaled.Right(), client.width);
            EXPECT_LE(scaled.Bottom(), client.height);
            // A scaled width or height may differ from exact multiplication by at most one pixel
            // of rounding.
            EXPECT_NEAR(scaled.width, control.place.width * scale, 1.0);
            EXPECT_NEAR(scaled.height, control.place.height * scale, 1.0);
            // Boxes that touch or stand apart in the layout do so at every scale: no overlap
            // appears by rounding.
            for (const ControlDescription& other : Controls()) {
                // A control is compared neither with itself nor with controls on other pages.
                if (&other == &control || other.page != control.page) continue;
                const Rect otherScaled = Scaled(other.place, scale);
                // If this control ends left of or above the other in the layout, the scaled edges
                // must still not cross.
                if (control.place.Right() <= other.place.left) {
                    EXPECT_LE(scaled.Right(), otherScaled.left);
                }
                if (control.place.Bottom() <= other.place.top) {
                    EXPECT_LE(scaled.Bottom(), otherScaled.top);
                }
            }
        }
    }
}

TEST(WindowScale, LayoutUnchangedAtScaleOne) {
    for (const ControlDescription& control : Controls()) {
        SCOPED_TRACE(std::string(control.name));
        EXPECT_EQ(Scaled(control.place, 1.0), control.place);
        EXPECT_EQ(Scaled(control.font, 1.0), control.font);
    }
}

TEST(WindowScale, FontsScaleWithTheLayout) {
    struct FontCase {
        Font font;
        double scale;
        Font expected;
    };
    const FontCase cases[] = {
        {{12, kNormal}, 1.25, {15, kNormal}},
        {{12, kBold}, 1.5, {18, kBold}},
        {{21, kBold}, 2.0, {42, kBold}},
        {{37, kNormal}, 1.4722, {54, kNormal}},
        {{1, kNormal}, 0.5, {1, kNormal}},  // never below one pixel
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.font.pixels);
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(Scaled(c.font, c.scale), c.expected);
    }
}

}  // namespace
}  // namespace seo::window
