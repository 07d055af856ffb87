#include "generation/whole_file.h"

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "generation/whole_file_names.h"

namespace seo {
namespace {

// Closes the descriptor on every path out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, for the caller to see whether the last writes reached the file.
    bool Close() { return ::close(Release()) == 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool WriteAll(int fd, const Bytes& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        written += static_cast<std::size_t>(put);
    }
    return true;
}

bool FlushToDisk(int fd) {
    int result;
    do {
        result = ::fdatasync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// What the name holds now decides whether it may be replaced. A regular file must be one this
// process may write and that no other writer holds: it is opened (never truncated) and locked,
// and `held` keeps the lock until the rename is done. A symbolic link is replaced as a name,
// whatever it points to. Folders, devices, pipes and sockets are never replaced.
bool MayReplace(const char* path, FileDescriptor& held, std::optional<mode_t>& oldMode) {
    struct stat info {};
    if (::lstat(path, &info) != 0) return errno == ENOENT;
    if (S_ISLNK(info.st_mode)) return true;
    if (!S_ISREG(info.st_mode)) return false;
    // O_NONBLOCK: should the name turn into a pipe meanwhile, the open does not wait for a reader.
    FileDescriptor file(OpenRetrying(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!file.valid()) return false;
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return false;
    held.Reset(file.Release());
    oldMode = opened.st_mode & 07777;
    return true;
}

}  // namespace

Bytes ReadWholeFile(const NativePath& path) {
    if (!NamesAFile(path)) return {};
    FileDescriptor file(OpenRetrying(path.Raw().c_str(), O_RDONLY));
    if (!file.valid()) return {};
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || S_ISDIR(info.st_mode)) return {};
    Bytes bytes;
    if (S_ISREG(info.st_mode) && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {};  // a file that cannot be read counts as empty, not as half of it
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

bool WriteWholeFile(const NativePath& path, const Bytes& bytes) {
    if (!NamesAFile(path)) return false;
    const char* target = path.Raw().c_str();
    FileDescriptor held(-1);
    std::optional<mode_t> oldMode;
    if (!MayReplace(target, held, oldMode)) return false;

    // 0666 as for any new file, the umask deciding; a file that replaces another keeps the other's
    // permissions, as writing it in place would have.
    NativePath temporary;
    FileDescriptor file(-1);
    for (int attempt = 0; attempt < 16 && !file.valid(); ++attempt) {
        temporary = TemporaryPathBeside(path, NextTemporaryUnique());
        if (temporary.Empty()) return false;
        file.Reset(OpenRetrying(temporary.Raw().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
        if (!file.valid() && errno != EEXIST) return false;
    }
    if (!file.valid()) return false;

    const bool written = (!oldMode || ::fchmod(file.get(), *oldMode) == 0) && WriteAll(file.get(), bytes) &&
                         FlushToDisk(file.get());
    if (!file.Close() || !written || ::rename(temporary.Raw().c_str(), target) != 0) {
        ::unlink(temporary.Raw().c_str());
        return false;
    }
    return true;
}

std::optional<FileIdentity> IdentifyFile(const NativePath& path) {
    if (!NamesAFile(path)) return std::nullopt;
    struct stat info {};
    if (::stat(path.Raw().c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace seo
