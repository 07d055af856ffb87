#include "win32/window_fonts.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace seo::win32 {
namespace {

struct FaceSearch {
    std::wstring wanted;
    bool wantedFound = false;
    std::vector<std::pair<int, std::wstring>> ranked;  // in the order the system lists them
};

bool EndsWith(const std::wstring& text, std::wstring_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Faces that cover GB2312 usually cover Japanese and Korean too, with those regions' forms of
// the shared characters: a face made for simplified Chinese draws the window's texts as they
// are meant, then a sans-serif face as the default GUI face is, then any proportional one.
int FaceRank(const LOGFONTW& font, const std::wstring& face) {
    int rank = 0;
    if (EndsWith(face, L" SC") || EndsWith(face, L" CN") || face.find(L"GB") != std::wstring::npos) rank += 4;
    if ((font.lfPitchAndFamily & 0xF0) == FF_SWISS) rank += 2;
    if ((font.lfPitchAndFamily & 0x3) != FIXED_PITCH && face.find(L"Mono") == std::wstring::npos) rank += 1;
    return rank;
}

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM context) {
    auto& search = *reinterpret_cast<FaceSearch*>(context);
    const std::wstring face = font->lfFaceName;
    if (face.empty() || face[0] == L'@') return 1;  // vertical writing
    if (face == search.wanted) search.wantedFound = true;
    for (const auto& [rank, known] : search.ranked) {
        if (known == face) return 1;
    }
    search.ranked.emplace_back(FaceRank(*font, face), face);
    return 1;
}

std::wstring DefaultGuiFace() {
    LOGFONTW font{};
    if (::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font) == 0) return {};
    return font.lfFaceName;
}

std::wstring ChooseFace() {
    FaceSearch search;
    search.wanted = DefaultGuiFace();
    HDC screen = ::GetDC(nullptr);
    LOGFONTW filter{};
    filter.lfCharSet = GB2312_CHARSET;
    ::EnumFontFamiliesExW(screen, &filter, &CollectFace, reinterpret_cast<LPARAM>(&search), 0);
    ::ReleaseDC(nullptr, screen);
    if (search.wantedFound) return search.wanted;
    std::stable_sort(search.ranked.begin(), search.ranked.end(),
                                       [](const auto& a, const auto& b) { return a.first > b.first; });
    if (!search.ranked.empty()) return search.ranked.front().second;
    return search.wanted;  // nothing covers Chinese: the system's own choice is as good as any
}

}  // namespace

const std::wstring& WindowFace() {
    static const std::wstring face = ChooseFace();
    return face;
}

HFONT CreateWindowFont(int pixels, int weight, int width) {
    LOGFONTW font{};
    font.lfHeight = -pixels;  // negative: the character height, not the cell's
    font.lfWidth = width;
    font.lfWeight = weight;
    font.lfCharSet = GB2312_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfOutPrecision = OUT_TT_PRECIS;
    const std::wstring& face = WindowFace();
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    return ::CreateFontIndirectW(&font);
}

HFONT CreateFontWithLineAtMost(int pixels, int weight, int lineHeight) {
    HDC screen = ::GetDC(nullptr);
    HFONT fitting = nullptr;
    for (int size = pixels; size > 1; --size) {
        HFONT font = CreateWindowFont(size, weight);
        HGDIOBJ previous = ::SelectObject(screen, font);
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(screen, &metrics);
        ::SelectObject(screen, previous);
        if (metrics.tmHeight <= lineHeight || size == 2) {
            fitting = font;
            break;
        }
        ::DeleteObject(font);
    }
    ::ReleaseDC(nullptr, screen);
    return fitting;
}

HFONT CreateFontFittingBox(int pixels, int weight, const std::wstring& text, SIZE box) {
    HDC screen = ::GetDC(nullptr);
    HFONT fitting = nullptr;
    for (int size = pixels; size > 1; --size) {
        HFONT font = CreateWindowFont(size, weight);
        HGDIOBJ previous = ::SelectObject(screen, font);
        SIZE extent{};
        ::GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &extent);
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(screen, &metrics);
        ::SelectObject(screen, previous);
        // The ink of a line stays within its ascent and descent; the internal leading above the
        // characters is empty.
        const LONG inkHeight = metrics.tmHeight - metrics.tmInternalLeading;
        if ((extent.cx <= box.cx && inkHeight <= box.cy) || size == 2) {
            fitting = font;
            break;
        }
        ::DeleteObject(font);
    }
    ::ReleaseDC(nullptr, screen);
    return fitting;
}

std::vector<FontSize> NarrowingSizes(int pixels, int weight) {
    std::vector<FontSize> sizes;
    HDC screen = ::GetDC(nullptr);
    const int smallest = std::max(1, (pixels * 2 + 2) / 3);
    for (int size = pixels; size >= smallest; --size) {
        HFONT font = CreateWindowFont(size, weight);
        HGDIOBJ previous = ::SelectObject(screen, font);
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(screen, &metrics);
        ::SelectObject(screen, previous);
        ::DeleteObject(font);
        sizes.push_back({size, 0});
        // Scaled outlines come in steps that are not always monotonic: each width is measured.
        const int own = static_cast<int>(metrics.tmAveCharWidth);
        for (int width = own - 1; width > 0 && width * 5 >= own * 4; --width) sizes.push_back({size, width});
    }
    ::ReleaseDC(nullptr, screen);
    return sizes;
}

}  // namespace seo::win32
