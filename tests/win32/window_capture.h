#pragma once
// Pictures of the real window, for a person to look at and for checks on its pixels.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace seo::win32::testing {

// The window's pixels, frame included, as the window system holds them now: 32-bit BGRX rows,
// top down.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Paints the window and every child now, then reads its pixels back.
Capture CaptureWindow(HWND window);

// Writes the capture as a PNG through the platform's imaging component; false on failure.
bool WritePng(const Capture& capture, const std::wstring& path);

// The pixel as 0xRRGGBB.
inline std::uint32_t Rgb(std::uint32_t bgrx) { return bgrx & 0xFFFFFF; }

}  // namespace seo::win32::testing
