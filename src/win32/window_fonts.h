#pragma once
// The faces the window draws with. The platform's default GUI face where it is installed with
// simplified Chinese; otherwise the first installed face that covers it, so that a missing face
// never leaves boxes where Chinese should be.
#include <windows.h>

#include <string>

namespace seo::win32 {

// The face name chosen once per process.
const std::wstring& WindowFace();

// A font of the window's face: `pixels` is the character height, `weight` 400 or 700.
HFONT CreateWindowFont(int pixels, int weight);

// The largest font of the window's face, no larger than `pixels`, whose whole line (an edit
// box's line step) is at most `lineHeight` tall. The caller owns it.
HFONT CreateFontWithLineAtMost(int pixels, int weight, int lineHeight);

// The largest font of the window's face, no larger than `pixels`, in which `text` on one line
// fits `box`. The caller owns it.
HFONT CreateFontFittingBox(int pixels, int weight, const std::wstring& text, SIZE box);

}  // namespace seo::win32
