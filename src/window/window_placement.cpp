#include "window/window_placement.h"

#include <algorithm>

namespace seo::window {

Point PlaceWindow(Size client, FrameMargins frame, Rect workArea) {
    const int width = client.width + frame.left + frame.right;
    const int height = client.height + frame.top + frame.bottom;
    const int centredX = workArea.left + (workArea.width - width) / 2;
    const int centredY = workArea.top + (workArea.height - height) / 2;
    // Cut off at the right or the bottom rather than at the title bar.
    return Point{std::max(centredX, workArea.left), std::max(centredY, workArea.top)};
}

FrameMargins AssumedFrame() {
    const int sides = kOuterSize.width - kClientSize.width;
    return FrameMargins{sides / 2, kOuterSize.height - kClientSize.height, sides - sides / 2, 0};
}

}  // namespace seo::window
