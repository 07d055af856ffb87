#pragma once
// Whether a one-line label's caption shows whole: measured in the font the label draws it with,
// and read back from the screen.
#include <windows.h>

#include <utility>

#include "window_capture.h"

namespace seo::win32::testing {

struct Measured {
    LOGFONTW font{};
    SIZE extent{};
    int inkHeight = 0;
    SIZE box{};
};

// The caption measured in the font the label draws it with, and the label's box.
Measured Measure(HWND label);

// The first and last columns that hold red ink.
std::pair<int, int> RedColumns(const Capture& capture);

inline int Span(std::pair<int, int> columns) { return columns.second - columns.first + 1; }

// How wide the caption's red ink is when drawn in the label's font with room to spare.
int UnclippedInkWidth(HWND label);

}  // namespace seo::win32::testing
