#pragma once
// The faces the window draws with. The platform's default GUI face where it is installed with
// simplified Chinese; otherwise the first installed face that covers it, so that a missing face
// never leaves boxes where Chinese should be.
#include <windows.h>

#include <compare>
#include <string>
#include <vector>

namespace seo::win32 {

// The face name chosen once per process.
const std::wstring& WindowFace();

// A font of the window's face: `pixels` is the character height, `weight` 400 or 700, `width`
// the average character width (0: the face's own proportions).
HFONT CreateWindowFont(int pixels, int weight, int width = 0);

// The largest font of the window's face, no larger than `pixels`, whose whole line (an edit
// box's line step) is at most `lineHeight` tall. The caller owns it.
HFONT CreateFontWithLineAtMost(int pixels, int weight, int lineHeight);

// The largest font of the window's face, no larger than `pixels`, in which `text` on one line
// fits `box`. The caller owns it.
HFONT CreateFontFittingBox(int pixels, int weight, const std::wstring& text, SIZE box);

// A size of the window's face: character height and average width (0: the face's own).
struct FontSize {
    int pixels = 0;
    int width = 0;
    auto operator<=>(const FontSize&) const = default;
};

// The sizes to try, best first, for a line that must fit a box while keeping the character
// height as far as it can: the face's own proportions, then narrower characters down to four
// fifths of their width, then the same one pixel smaller, and so on down to two thirds of the
// height, the smallest last.
std::vector<FontSize> NarrowingSizes(int pixels, int weight);

}  // namespace seo::win32
