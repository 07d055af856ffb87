#pragma once
// The example picture of the usage page, stored in the program as a JPEG and decoded with the
// platform's imaging component (WIC).
#include <windows.h>

#include <cstddef>

namespace seo {

extern const unsigned char kUsagePictureJpeg[];
extern const std::size_t kUsagePictureJpegSize;

namespace win32 {

// A top-down 32-bit bitmap of the JPEG held in memory; null when it cannot be decoded.
// The caller owns it.
HBITMAP DecodeJpegToBitmap(const unsigned char* data, std::size_t size);

// The stored picture, decoded.
HBITMAP DecodeUsagePicture();

}  // namespace win32
}  // namespace seo
