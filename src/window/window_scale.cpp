/*
 * Picks the drawing scale from the screen's DPI and lowers it when the scaled window would
 * overflow the work area. Layout lengths and fonts are scaled by rounding each length.
 */
#include "window/window_scale.h"

#include <algorithm>
#include <cmath>

namespace seo::window {

double WindowScale(Size client, Size frame, int dpi, Size workArea) {
    // A DPI of zero or less gives scale 1, and 144 gives 1.5. An empty client area returns this
    // scale without checking the fit.
    const double wanted = dpi > 0 ? static_cast<double>(dpi) / kLayoutDpi : 1.0;
    if (client.width <= 0 || client.height <= 0) return wanted;
    const auto fits = [&](double scale) {
        const Size scaled = Scaled(client, scale);
        return scaled.width + frame.width <= workArea.width && scaled.height + frame.height <= workArea.height;
    };
    if (fits(wanted)) return wanted;
    // The largest scale whose rounded size still fits: from the exact quotient down, in steps
    // smaller than one pixel of the client area.
    double scale = std::min(static_cast<double>(workArea.width - frame.width) / client.width,
                            static_cast<double>(workArea.height - frame.height) / client.height);
    // Each step is half a pixel of the longer side: for the 864-wide client it is about 0.00058,
    // so one step moves the widest length by at most half a pixel.
    const double step = 0.5 / std::max(client.width, client.height);
    while (scale > kSmallestScale && !fits(scale)) scale -= step;
    // Never above the DPI's scale and never below kSmallestScale, even where the window then
    // overflows.
    return std::min(wanted, std::max(kSmallestScale, scale));
}

int Scaled(int length, double scale) { return static_cast<int>(std::lround(length * scale)); }

Size Scaled(Size size, double scale) { return {Scaled(size.width, scale), Scaled(size.height, scale)}; }

Rect Scaled(Rect rect, double scale) {
    const int left = Scaled(rect.left, scale);
    const int top = Scaled(rect.top, scale);
    return {left, top, Scaled(rect.Right(), scale) - left, Scaled(rect.Bottom(), scale) - top};
}

// At least one pixel, so a very small scale never yields a zero-height font.
Font Scaled(Font font, double scale) { return {std::max(1, Scaled(font.pixels, scale)), font.weight}; }

}  // namespace seo::window
