#pragma once
// The scale the window is drawn at: the described layout counts pixels at 96 dots per inch; a
// screen of more dots draws every place and font larger in proportion, unless the window would
// then not fit the screen's work area, where it is drawn just as large as fits.
#include "window/window_description.h"

namespace seo::window {

// The layout's own dots per inch, at which the scale is 1.
inline constexpr int kLayoutDpi = 96;
// Below this the characters are too small to read: a work area that small leaves part of the
// window out of sight rather than shrink it further.
inline constexpr double kSmallestScale = 0.5;

// The scale for a client area of `client` layout pixels on a screen of `dpi` dots per inch whose
// work area is `workArea`, with a frame around the client area of `frame` (its extra width and
// height, at that DPI).
double WindowScale(Size client, Size frame, int dpi, Size workArea);

// A length, a size or a rectangle of the layout at the scale. A rectangle's edges are scaled
// each on its own, so that boxes side by side stay side by side.
int Scaled(int length, double scale);
Size Scaled(Size size, double scale);
Rect Scaled(Rect rect, double scale);
Font Scaled(Font font, double scale);

}  // namespace seo::window
