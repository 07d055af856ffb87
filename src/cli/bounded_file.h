#pragma once
// Reading a whole file that may be of any size, or no file at all, without holding more than a
// limit: a file past it is refused before it is read where its size is known, and as soon as
// the limit is passed where it is not (a pipe, a device).
#include <cstdint>
#include <string>

namespace seo::cli {

struct FileRead {
    enum class Problem { kNone, kMissing, kFolder, kUnreadable, kTooLarge };
    Problem problem = Problem::kNone;
    std::string bytes;
    std::string reason;  // the system's words, when it gave any
};

FileRead ReadFileUpTo(const std::string& utf8Path, std::uint64_t limit);

}  // namespace seo::cli
