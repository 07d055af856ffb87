#pragma once
// The one place a path turns into what the Win32 file calls take, and back.
#include <string>
#include <string_view>

#include "text/native_path.h"

namespace seo {

// UTF-16 for the W calls; empty when the path is empty or not UTF-8.
std::wstring WidePath(const NativePath& path);

// A path a Win32 call gave back, as the program keeps paths (UTF-8).
NativePath NativePathFromWide(std::wstring_view wide);

}  // namespace seo
