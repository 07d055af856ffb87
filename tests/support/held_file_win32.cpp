// Another writer on Windows has the file open for writing and shares nothing.
#include "support/held_file.h"

#include <windows.h>

#include "text/native_path.h"
#include "text/wide_path_win32.h"

namespace seo::testing {

FileHeldByAnotherWriter::FileHeldByAnotherWriter(const std::string& path) {
    const std::wstring wide = WidePath(NativePath(path));
    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    handle_ = reinterpret_cast<long long>(file);
    held_ = true;
}

FileHeldByAnotherWriter::~FileHeldByAnotherWriter() {
    if (held_) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace seo::testing
