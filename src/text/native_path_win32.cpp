// Paths on Windows: UTF-8 inside the program, UTF-16 only at the Win32 call; "\" and "/" both
// separate.
#include "text/native_path.h"
#include "text/wide_path_win32.h"

#include <windows.h>

namespace seo {

NativePath NativePath::AfterLastSeparator() const {
    // Byte by byte: neither separator occurs inside a UTF-8 character.
    const std::size_t separator = bytes_.find_last_of("\\/");
    return separator == std::string::npos ? *this : NativePath(bytes_.substr(separator + 1));
}

NativePath JoinPath(const NativePath& folder, const NativePath& name) {
    std::string joined;
    joined.reserve(folder.Raw().size() + 1 + name.Raw().size());
    joined.append(folder.Raw()).append(1, '\\').append(name.Raw());
    return NativePath(std::move(joined));
}

Utf8Text NativePathToUtf8(const NativePath& path) { return Utf8Text(path.Raw()); }

NativePath Utf8ToNativePath(Utf8View text) { return NativePath(std::string(text.Raw())); }

std::wstring WidePath(const NativePath& path) {
    const std::string& utf8 = path.Raw();
    if (utf8.empty()) return {};
    // Bytes that are no UTF-8 name no file: the call then fails as for a missing file.
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                             static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                          wide.data(), length);
    return wide;
}

NativePath NativePathFromWide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                             nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                          nullptr, nullptr);
    return NativePath(std::move(utf8));
}

}  // namespace seo
