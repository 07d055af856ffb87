/*
 * Captures a window's pixels, frame included, and saves such a capture as a PNG. CaptureWindow
 * forces a synchronous repaint of the window and all its children, copies the whole-window DC into
 * a 32-bit top-down DIB section, then copies those bits into the capture's vector. WritePng hands
 * that vector to a WIC PNG encoder writing through a file stream. WIC is created through COM, so
 * the calling thread needs COM initialized, which the test program's OleInitialize provides.
 */
#include "window_capture.h"

#include <wincodec.h>

#include <cstring>

namespace seo::win32::testing {
namespace {

// Releases the held interface at scope end, so each early return in WritePng frees everything made
// so far; locals are destroyed in reverse order: frame, encoder, stream, factory.
template <typename Interface>
struct Released {
    Interface* pointer = nullptr;
    ~Released() {
        if (pointer) pointer->Release();
    }
};

}  // namespace

Capture CaptureWindow(HWND window) {
    // Synchronous: every control has drawn itself when this returns.
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ::GdiFlush();
    RECT outer{};
    ::GetWindowRect(window, &outer);
    Capture capture;
    capture.width = outer.right - outer.left;
    capture.height = outer.bottom - outer.top;
    // A minimized or zero-size window gives an empty capture, which WritePng then refuses.
    if (capture.width <= 0 || capture.height <= 0) return {};
    capture.pixels.assign(static_cast<std::size_t>(capture.width) * capture.height, 0);

    // DCX_WINDOW gives a DC for the whole window rectangle, so title bar and borders are copied,
    // matching the size taken from GetWindowRect.
    HDC source = ::GetDCEx(window, nullptr, DCX_WINDOW | DCX_CACHE);
    HDC memory = ::CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = capture.width;
    // A negative height makes the DIB top-down, so row 0 is the top row, as Capture::At indexes
    // it.
    info.bmiHeader.biHeight = -capture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, capture.width, capture.height, source, 0, 0, SRCCOPY);
    ::GdiFlush();
    // 32-bit rows never need padding, so the DIB is exactly width*height values: a 300x40 window
    // gives 12000 values, 48000 bytes.
    std::memcpy(capture.pixels.data(), bits, capture.pixels.size() * sizeof(std::uint32_t));
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(window, source);
    return capture;
}

bool WritePng(const Capture& capture, const std::wstring& path) {
    if (capture.pixels.empty()) return false;
    Released<IWICImagingFactory> factory;
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(&factory.pointer))))
        return false;
    Released<IWICStream> stream;
    if (FAILED(factory.pointer->CreateStream(&stream.pointer)) ||
        FAILED(stream.pointer->InitializeFromFilename(path.c_str(), GENERIC_WRITE)))
        return false;
    Released<IWICBitmapEncoder> encoder;
    if (FAILED(factory.pointer->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder.pointer)) ||
        FAILED(encoder.pointer->Initialize(stream.pointer, WICBitmapEncoderNoCache)))
        return false;
    Released<IWICBitmapFrameEncode> frame;
    if (FAILED(encoder.pointer->CreateNewFrame(&frame.pointer, nullptr)) || FAILED(frame.pointer->Initialize(nullptr)))
        return false;
    const auto width = static_cast<UINT>(capture.width);
    const auto height = static_cast<UINT>(capture.height);
    // SetPixelFormat may replace the requested format with the nearest one the encoder takes, so
    // the format is checked again below.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    if (FAILED(frame.pointer->SetSize(width, height)) || FAILED(frame.pointer->SetPixelFormat(&format))) return false;
    std::vector<std::uint32_t> pixels = capture.pixels;
    const UINT stride = width * 4;
    if (format != GUID_WICPixelFormat32bppBGR) {
        // The encoder wants 24-bit rows: drop the unused byte.
        std::vector<BYTE> rows(static_cast<std::size_t>(width * 3 + 3) / 4 * 4 * height);
        const UINT rowBytes = (width * 3 + 3) / 4 * 4;
        for (UINT y = 0; y < height; ++y) {
            for (UINT x = 0; x < width; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
                BYTE* out = &rows[static_cast<std::size_t>(y) * rowBytes + x * 3];
                // Blue is the low byte, then green, then red, keeping BGR order in the output.
                out[0] = static_cast<BYTE>(p);
                out[1] = static_cast<BYTE>(p >> 8);
                out[2] = static_cast<BYTE>(p >> 16);
            }
        }
        if (FAILED(frame.pointer->WritePixels(height, rowBytes, static_cast<UINT>(rows.size()), rows.data())))
            return false;
    } else if (FAILED(frame.pointer->WritePixels(height, stride, stride * height,
                                                 reinterpret_cast<BYTE*>(pixels.data())))) {
        return false;
    }
    // The file is complete only once both the frame and the encoder have committed.
    return SUCCEEDED(frame.pointer->Commit()) && SUCCEEDED(encoder.pointer->Commit());
}

}  // namespace seo::win32::testing
