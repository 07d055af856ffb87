#pragma once
// Whole-file reads and writes, safe from any thread.
#include <cstdint>
#include <optional>

#include "text/native_path.h"
#include "text/types.h"

namespace seo {

// All bytes of the file; empty bytes when the path is empty or the file cannot be read.
Bytes ReadWholeFile(const NativePath& path);

// Puts a new file holding exactly these bytes at the name, or changes nothing there.
//
// The bytes go to a fresh temporary file beside the name (".NAME.<unique>.tmp", created
// exclusively), are flushed to the disk, and the temporary file is then renamed over the name
// in one step. So the name never holds a half-written file, not even after a crash: it holds the
// old file or the new one (a crash may leave the temporary file beside it). A symbolic link at the name (a reparse point on Windows) is replaced
// by the new file: its target is never written, and a dangling link never creates its target.
// A new file gets the permissions any newly created file in that folder gets (the umask on
// POSIX, the folder's inherited access rights on Windows); one that replaces a file keeps that
// file's permission bits on POSIX.
//
// Nothing is written, and false comes back, when the name is a folder or a device, when the old
// file may not be written (no write permission, the read-only attribute), when another writer
// holds it (the exclusive lock on POSIX; an open handle on Windows), or when the folder takes no
// new file. On every failure the temporary file is removed and an old file at the name stays
// exactly as it was.
//
// Writers of one name at once never mix their bytes: each replaces the name whole, the last
// one to do so wins, and one that meets another's file held at that moment writes nothing.
bool WriteWholeFile(const NativePath& path, const Bytes& bytes);

// Which file a path leads to: equal for every path of the same existing file (another
// spelling, a hard link, a symbolic link, which is followed), different for two files that
// both exist. Device and inode on POSIX; volume serial number and file index on Windows.
// Worth keeping for many paths: one look-up each, then plain comparisons.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the existing file (or folder) the path leads to; none when there is none or
// it cannot be looked at. An identity holds while the file exists: a file written anew at the
// same name by WriteWholeFile is another file.
std::optional<FileIdentity> IdentifyFile(const NativePath& path);

// Whether both paths lead to the same existing file, by its identity, never by the spelling.
// False when either leads to none.
bool IsSameFile(const NativePath& a, const NativePath& b);

}  // namespace seo
