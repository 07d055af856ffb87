/*
 * POSIX versions: symlink makes the link, and permissions bind unless the effective user is root.
 */
#include "generation/file_system_cases.h"

#include <unistd.h>

namespace seo::testing {

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool PermissionsBind() { return ::geteuid() != 0; }

}  // namespace seo::testing
