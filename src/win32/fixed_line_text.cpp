/*
 * Breaks text into lines by measured width, paragraph by paragraph, and draws them at a fixed
 * step, clipped to the area, each font line centred on its step.
 */
#include "win32/fixed_line_text.h"

#include <string_view>

namespace seo::win32 {
namespace {

// Characters below 0x2E80, other than space and tab, join into unbreakable words; those from it up
// may break anywhere.
bool IsWordCharacter(wchar_t c) { return c < 0x2E80 && c != L' ' && c != L'\t'; }

// Closing punctuation never starts a line: it takes the character before it along.
bool ClosesLine(wchar_t c) { return std::wstring_view(L"，。、；：！？）》」』”’,.;:!?)").find(c) != std::wstring_view::npos; }

}  // namespace

std::vector<std::wstring> WrapLines(HDC dc, const std::wstring& text, int width) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lineEnd = text.find(L'\n', start);
        const std::size_t paragraphEnd = lineEnd == std::wstring::npos ? text.size() : lineEnd;
        std::size_t from = start;
        do {
            std::wstring rest = text.substr(from, paragraphEnd - from);
            if (!rest.empty() && rest.back() == L'\r') rest.pop_back();
            int fit = 0;
            SIZE extent{};
            ::GetTextExtentExPointW(dc, rest.c_str(), static_cast<int>(rest.size()), width, &fit, nullptr, &extent);
            std::size_t take = rest.size();
            if (static_cast<std::size_t>(fit) < rest.size()) {
                // At least one character per line, even one wider than the width, so the loop
                // always moves on.
                take = static_cast<std::size_t>(fit > 0 ? fit : 1);
                // Inside a Latin word: break at its start when the line has room before it.
                while (take > 1 && ClosesLine(rest[take])) --take;
                if (IsWordCharacter(rest[take]) && IsWordCharacter(rest[take - 1])) {
                    std::size_t wordStart = take;
                    while (wordStart > 0 && IsWordCharacter(rest[wordStart - 1])) --wordStart;
                    // A word that starts the line is cut at the width instead, since breaking
                    // before it would leave the line empty.
                    if (wordStart > 0) take = wordStart;
                }
            }
            lines.push_back(rest.substr(0, take));
            from += take;
            while (from < paragraphEnd && text[from] == L' ' && take < rest.size()) ++from;
        } while (from < paragraphEnd);
        if (lineEnd == std::wstring::npos) break;
        start = lineEnd + 1;
        // A text ending in a newline ends with an empty line.
        if (start == text.size()) lines.emplace_back();
    }
    return lines;
}

void DrawFixedLines(HDC dc, const RECT& area, const std::wstring& text, int lineStep) {
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    // The font's line is taller than the step: centre it on each step's slot.
    const int lift = (metrics.tmHeight - lineStep) / 2;
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    int y = area.top;
    for (const std::wstring& line : WrapLines(dc, text, area.right - area.left)) {
        if (y >= area.bottom) break;
        ::TextOutW(dc, area.left, y - lift, line.c_str(), static_cast<int>(line.size()));
        y += lineStep;
    }
    ::RestoreDC(dc, saved);
}

}  // namespace seo::win32
