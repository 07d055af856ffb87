#pragma once
// What the whole-file tests need of the platform's file system beyond std::filesystem.
#include <string>

namespace seo::testing {

// Makes `link` a symbolic link to `target` (UTF-8 paths; the target may be missing). False
// where the platform makes none: Windows without the right to, and Wine, which accepts the
// call and makes nothing.
bool MakeSymbolicLink(const std::string& target, const std::string& link);

// Whether a file's or folder's missing write permission stops this process (the super-user
// on POSIX writes anyway).
bool PermissionsBind();

}  // namespace seo::testing
