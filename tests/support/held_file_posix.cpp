// Another writer on POSIX holds the exclusive lock.
#include "support/held_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace seo::testing {

FileHeldByAnotherWriter::FileHeldByAnotherWriter(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    handle_ = fd;
    held_ = ::flock(fd, LOCK_EX) == 0;
}

FileHeldByAnotherWriter::~FileHeldByAnotherWriter() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

}  // namespace seo::testing
