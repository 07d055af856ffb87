#pragma once
// Where the window goes when it opens: centred in the work area (the screen without its task
// bars), but never with its title bar above the work area's top or its left edge beyond the
// left, so it can always be grabbed and moved, also on a screen smaller than the window.
#include "window/window_description.h"

namespace seo::window {

struct Point {
    int x;
    int y;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

// The frame around the client area: the title bar is in `top`.
struct FrameMargins {
    int left;
    int top;
    int right;
    int bottom;
};

// The outer window's top-left corner, in the coordinates of the work area.
Point PlaceWindow(Size client, FrameMargins frame, Rect workArea);

// The frame the window description assumes where the toolkit cannot tell it before the window
// is shown: the outer size less the client size, all of the height above the client.
FrameMargins AssumedFrame();

}  // namespace seo::window
