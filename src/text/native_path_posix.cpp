// Paths on POSIX: UTF-8 bytes with "/" as the one separator.
#include "text/native_path.h"

namespace seo {

NativePath NativePath::AfterLastSeparator() const {
    // Byte by byte: a UTF-8 name never holds a "/" inside a character.
    const std::size_t slash = bytes_.rfind('/');
    return slash == std::string::npos ? *this : NativePath(bytes_.substr(slash + 1));
}

NativePath JoinPath(const NativePath& folder, const NativePath& name) {
    std::string joined;
    joined.reserve(folder.Raw().size() + 1 + name.Raw().size());
    joined.append(folder.Raw()).append(1, '/').append(name.Raw());
    return NativePath(std::move(joined));
}

Utf8Text NativePathToUtf8(const NativePath& path) { return Utf8Text(path.Raw()); }

NativePath Utf8ToNativePath(Utf8View text) { return NativePath(std::string(text.Raw())); }

}  // namespace seo
