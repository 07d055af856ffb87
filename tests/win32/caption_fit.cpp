/*
 * Measures a label's caption in two ways. Measure asks GDI for the caption's extent and ink height
 * in the label's own font, and also reads the label's client box. UnclippedInkWidth draws the
 * caption in red on a white 400 by 60 off-screen bitmap. RedColumns then scans that capture for
 * the leftmost and rightmost reddish pixels, and Span turns the pair into a width in pixels.
 */
#include "caption_fit.h"

#include <algorithm>
#include <string>

#include "window_fixture.h"

namespace seo::win32::testing {

// The caption measured in the font the label draws it with.
Measured Measure(HWND label) {
    Measured measured;
    const std::wstring caption = WindowTextOf(label);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0));
    ::GetObjectW(font, sizeof measured.font, &measured.font);
    HDC dc = ::GetDC(label);
    // The previous object is kept so that it can be selected back before the DC is released.
    HGDIOBJ previous = ::SelectObject(dc, font);
    ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &measured.extent);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    // The ink height leaves out the internal leading above the glyphs; for example, tmHeight 19
    // with 3 of internal leading gives 16.
    measured.inkHeight = metrics.tmHeight - metrics.tmInternalLeading;
    ::SelectObject(dc, previous);
    ::ReleaseDC(label, dc);
    RECT client{};
    ::GetClientRect(label, &client);
    // A client rectangle always starts at 0,0, so right and bottom are the width and height.
    measured.box = SIZE{client.right, client.bottom};
    return measured;
}

// The first and last columns that hold red ink.
std::pair<int, int> RedColumns(const Capture& capture) {
    // With no red pixel the result stays {width, -1}, and Span then gives -1 - 400 + 1 = -400 for
    // a 400-wide capture.
    int first = capture.width;
    int last = -1;
    for (int y = 0; y < capture.height; ++y) {
        for (int x = 0; x < capture.width; ++x) {
            const std::uint32_t rgb = Rgb(capture.At(x, y));
            // Red ink, whatever the smoothing did to its edges.
            if ((rgb >> 16) > 0xA0 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

// The caption's ink drawn in the label's font with room to spare on every side.
int UnclippedInkWidth(HWND label) {
    const std::wstring caption = WindowTextOf(label);
    Capture capture;
    capture.width = 400;
    capture.height = 60;
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height makes a top-down DIB, so the first row in memory is the top row of the
    // image.
    info.bmiHeader = {sizeof info.bmiHeader, capture.width, -capture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previousBitmap = ::SelectObject(dc, bitmap);
    HGDIOBJ previousFont = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
    RECT all{0, 0, capture.width, capture.height};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SetTextColor(dc, RGB(255, 0, 0));
    ::SetBkMode(dc, TRANSPARENT);
    ::TextOutW(dc, 100, 10, caption.c_str(), static_cast<int>(caption.size()));
    ::GdiFlush();
    capture.pixels.assign(static_cast<const std::uint32_t*>(bits),
                          static_cast<const std::uint32_t*>(bits) + capture.width * capture.height);
    ::SelectObject(dc, previousFont);
    ::SelectObject(dc, previousBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return Span(RedColumns(capture));
}

}  // namespace seo::win32::testing
