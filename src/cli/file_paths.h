#pragma once
// Paths between the program's UTF-8 strings and std::filesystem, which takes UTF-16 on Windows.
#include <filesystem>
#include <string>
#include <string_view>

#include "text/native_path.h"

namespace seo::cli {

inline std::filesystem::path FsPath(std::string_view utf8) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

inline NativePath NativeOf(const std::filesystem::path& path) { return Utf8ToNativePath(Utf8View(Utf8Of(path))); }

}  // namespace seo::cli
