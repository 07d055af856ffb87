// Whole files on Windows: UTF-16 paths at the call; a file being written is opened with no
// sharing, so a second writer (or reader) is refused by the system while the first one works.
#include "generation/whole_file.h"

#include <algorithm>
#include <cstdint>

#include <windows.h>

#include "text/wide_path_win32.h"

namespace seo {
namespace {

// Closes the handle on every path out.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) ::CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

HANDLE Open(const NativePath& path, DWORD access, DWORD sharing, DWORD disposition) {
    const std::wstring wide = WidePath(path);
    if (wide.empty()) return INVALID_HANDLE_VALUE;
    return ::CreateFileW(wide.c_str(), access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads and writes go in pieces a DWORD can count.
constexpr DWORD kPiece = 1u << 20;

}  // namespace

Bytes ReadWholeFile(const NativePath& path) {
    if (path.Empty()) return {};
    FileHandle file(Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING));
    if (!file.valid()) return {};
    Bytes bytes;
    LARGE_INTEGER size{};
    if (::GetFileType(file.get()) == FILE_TYPE_DISK && ::GetFileSizeEx(file.get(), &size) && size.QuadPart > 0)
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    std::uint8_t chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) return {};  // none rather than half
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

bool WriteWholeFile(const NativePath& path, const Bytes& bytes) {
    if (path.Empty()) return false;
    // No sharing: while this writer holds the file, every other open of it fails. The file is
    // emptied only once it is held.
    FileHandle file(Open(path, GENERIC_WRITE, 0, OPEN_ALWAYS));
    if (!file.valid()) return false;
    if (!::SetEndOfFile(file.get())) return false;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, kPiece));
        DWORD put = 0;
        if (!::WriteFile(file.get(), bytes.data() + written, piece, &put, nullptr) || put == 0) return false;
        written += put;
    }
    return true;
}

bool CreateFileIfAbsent(const NativePath& path) {
    if (path.Empty()) return false;
    FileHandle file(Open(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, CREATE_NEW));
    if (file.valid()) return true;
    if (::GetLastError() != ERROR_FILE_EXISTS) return false;
    const std::wstring wide = WidePath(path);
    return ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace seo
