#pragma once
// The faces the window draws with. The platform's default GUI face where it is installed with
// simplified Chinese; otherwise the first installed face that covers it, so that a missing face
// never leaves boxes where Chinese should be.
#include <windows.h>

#include <string>

namespace seo::win32 {

// The face name chosen once per process.
const std::wstring& WindowFace();

// A font of the window's face: `pixels` is the character height, `weight` 400 or 700. With
// `cellHeight`, `pixels` is the height of the font's whole line instead: an edit box then steps
// its lines `pixels` apart, as a face without extra line spacing would, with smaller characters.
HFONT CreateWindowFont(int pixels, int weight, bool cellHeight = false);

// The largest font of the window's face, no larger than `pixels`, in which `text` on one line
// fits `box`. The caller owns it.
HFONT CreateFontFittingBox(int pixels, int weight, const std::wstring& text, SIZE box);

}  // namespace seo::win32
