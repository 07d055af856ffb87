#pragma once
// Text at a fixed line step equal to the font's character height. The usage page's texts were
// laid out for a face whose lines are exactly that tall; the faces that cover Chinese add half
// as much again, which would push the last lines of the description out of sight.
#include <windows.h>

#include <string>
#include <vector>

namespace seo::win32 {

// Where the text breaks into lines of at most `width` pixels in the font selected into `dc`:
// CJK text may break after any character, Latin words stay whole where a space allows.
std::vector<std::wstring> WrapLines(HDC dc, const std::wstring& text, int width);

// Draws the text wrapped at the rectangle's width, from its top, one line every `lineStep`
// pixels, in the font selected into `dc`; clipped by the rectangle.
void DrawFixedLines(HDC dc, const RECT& area, const std::wstring& text, int lineStep);

}  // namespace seo::win32
