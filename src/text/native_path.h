#pragma once
// File-system paths as the platform spells them, kept apart from the program's texts: a path
// reaches the service or the window only through a named conversion.
#include <string>
#include <utility>

#include "text/one_based_array.h"
#include "text/utf8_text.h"

namespace seo {

// A path as UTF-8 bytes, the platform's own on Linux; on Windows the file calls take it as UTF-16.
class NativePath {
public:
    NativePath() = default;
    explicit NativePath(std::string bytes) : bytes_(std::move(bytes)) {}

    // What the platform's file calls take.
    const std::string& Raw() const { return bytes_; }
    bool Empty() const { return bytes_.empty(); }

    // The bytes after the last separator; the whole path when it has none.
    NativePath AfterLastSeparator() const;

    bool operator==(const NativePath&) const = default;

private:
    std::string bytes_;
};

// The folder, a separator and the name, joined as they are (nothing is trimmed or merged).
NativePath JoinPath(const NativePath& folder, const NativePath& name);

Utf8Text NativePathToUtf8(const NativePath& path);
NativePath Utf8ToNativePath(Utf8View text);

// Paths indexed from 1, as the open dialog gives them.
using NativePathArray = OneBasedArray<NativePath>;

}  // namespace seo
