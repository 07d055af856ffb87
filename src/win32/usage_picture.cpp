/*
 * Decodes a JPEG held in memory into a GDI bitmap with WIC. A factory makes a memory stream, a
 * decoder reads its first frame, and a converter turns it into 32-bit BGR pixels that are copied
 * straight into a DIB section's memory. Com releases each interface when the function returns, in
 * the reverse order of declaration. ComScope is declared first, so COM ends only after every
 * interface is released.
 */
#include "win32/usage_picture.h"

#include <wincodec.h>

namespace seo::win32 {
namespace {

template <typename Interface>
class Com {
public:
    Com() = default;
    ~Com() {
        if (pointer_) pointer_->Release();
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    // Passed to the COM calls that fill the pointer; the pointer must still be null, since an old
    // one would not be released.
    Interface** Out() { return &pointer_; }
    Interface* operator->() const { return pointer_; }
    Interface* Get() const { return pointer_; }

private:
    Interface* pointer_ = nullptr;
};

// COM for this thread for the length of the decoding, when nobody has started it yet.
class ComScope {
public:
    // When COM already runs on the thread in the same model, S_FALSE still counts as started and
    // is balanced. In another model the call fails, and nothing is ended later.
    ComScope() : started_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (started_) ::CoUninitialize();
    }

private:
    bool started_;
};

}  // namespace

HBITMAP DecodeJpegToBitmap(const unsigned char* data, std::size_t size) {
    // The size must fit the DWORD that InitializeFromMemory takes.
    if (data == nullptr || size == 0 || size > MAXDWORD) return nullptr;
    ComScope com;
    Com<IWICImagingFactory> factory;
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory.Out()))))
        return nullptr;
    Com<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size))))
        return nullptr;
    Com<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                decoder.Out())))
        return nullptr;
    Com<IWICBitmapFrameDecode> frame;
    // Only the first frame is decoded.
    if (FAILED(decoder->GetFrame(0, frame.Out()))) return nullptr;
    Com<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return nullptr;
    UINT width = 0, height = 0;
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0) return nullptr;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    // A negative height makes rows run from the top, the order in which CopyPixels writes them.
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap) return nullptr;
    // Four bytes per pixel with no padding: a 200-pixel row is 800 bytes, already the multiple of
    // four that DIB rows need.
    const UINT stride = width * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(pixels)))) {
        ::DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

HBITMAP DecodeUsagePicture() { return DecodeJpegToBitmap(kUsagePictureJpeg, kUsagePictureJpegSize); }

}  // namespace seo::win32
