#pragma once
// The paths the whole-file operations take, and the names of the temporary files WriteWholeFile
// writes before it renames them over their target.
#include <cstddef>
#include <cstdint>

#include "text/native_path.h"

namespace seo {

// Whether the path can name a file at all: not empty, and no NUL byte, which would end it early
// at the system call and so name another file.
bool NamesAFile(const NativePath& path);

// The longest file name (not path) the temporary names may take: 255 bytes of UTF-8 fit every
// file system the program writes to, and are never more than 255 UTF-16 units either.
inline constexpr std::size_t kLongestTemporaryName = 255;

// In the target's folder: "." + the target's name, cut short at a character's edge where the
// whole would be too long, + "." + sixteen hex digits of `unique` + ".tmp". Empty when the
// path names no file (it is empty or ends in a separator).
NativePath TemporaryPathBeside(const NativePath& target, std::uint64_t unique);

// A value for TemporaryPathBeside that no earlier call of this process gave and that another
// process is unlikely to draw; the exclusive create is the real check.
std::uint64_t NextTemporaryUnique();

}  // namespace seo
