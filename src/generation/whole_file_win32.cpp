// Whole files on Windows: UTF-16 paths at the call; a file is written under a temporary name
// and moved over its name in one step.
#include "generation/whole_file.h"

#include <algorithm>
#include <cstdint>

#include <windows.h>

#include "generation/whole_file_names.h"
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
    void Reset(HANDLE handle) {
        if (valid()) ::CloseHandle(handle_);
        handle_ = handle;
    }
    // Closes now, for the caller to see whether the last writes reached the file.
    bool Close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

HANDLE Open(const NativePath& path, DWORD access, DWORD sharing, DWORD disposition) {
    const std::wstring wide = NamesAFile(path) ? WidePath(path) : std::wstring();
    if (wide.empty()) return INVALID_HANDLE_VALUE;
    return ::CreateFileW(wide.c_str(), access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads and writes go in pieces a DWORD can count.
constexpr DWORD kPiece = 1u << 20;

bool WriteAll(HANDLE file, const Bytes& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, kPiece));
        DWORD put = 0;
        if (!::WriteFile(file, bytes.data() + written, piece, &put, nullptr) || put == 0) return false;
        written += put;
    }
    return true;
}

// What the name holds now decides whether it may be replaced: nothing, a file without the
// read-only attribute, or a reparse point (replaced as a name, whatever it points to). A
// folder never is. The rename itself would replace a read-only file under Wine.
bool MayReplace(const std::wstring& target) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // nothing there, or nothing to see: the rename decides
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
    return (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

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
    const std::wstring target = NamesAFile(path) ? WidePath(path) : std::wstring();
    if (target.empty() || !MayReplace(target)) return false;

    std::wstring temporary;
    FileHandle file(INVALID_HANDLE_VALUE);
    for (int attempt = 0; attempt < 16 && !file.valid(); ++attempt) {
        temporary = WidePath(TemporaryPathBeside(path, NextTemporaryUnique()));
        if (temporary.empty()) return false;
        // CREATE_NEW fails on any existing name, a link included: nothing else is ever written.
        file.Reset(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
        if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    if (!file.valid()) return false;

    const bool written = WriteAll(file.get(), bytes) && ::FlushFileBuffers(file.get());
    // The rename replaces a link itself, never its target; it fails while any other handle
    // is open on the old file, so a file held elsewhere keeps its bytes.
    if (!file.Close() || !written ||
        !::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<FileIdentity> IdentifyFile(const NativePath& path) {
    const std::wstring wide = NamesAFile(path) ? WidePath(path) : std::wstring();
    if (wide.empty()) return std::nullopt;
    // No access asked for: the identity can be read even of a file held with no sharing.
    // FILE_FLAG_BACKUP_SEMANTICS opens folders too.
    FileHandle file(::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file.valid() || !::GetFileInformationByHandle(file.get(), &information)) return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

}  // namespace seo
