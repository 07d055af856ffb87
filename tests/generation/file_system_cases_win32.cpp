#include "generation/file_system_cases.h"

#include <algorithm>

#include <windows.h>

#include "text/native_path.h"
#include "text/wide_path_win32.h"

namespace seo::testing {

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
    // A link's target is taken as written: only the backslash separates there.
    std::wstring wideTarget = WidePath(NativePath(target));
    std::replace(wideTarget.begin(), wideTarget.end(), L'/', L'\\');
    const std::wstring wideLink = WidePath(NativePath(link));
    constexpr DWORD kWithoutPrivilege = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE, Windows 10 on
    if (!::CreateSymbolicLinkW(wideLink.c_str(), wideTarget.c_str(), kWithoutPrivilege) &&
        !::CreateSymbolicLinkW(wideLink.c_str(), wideTarget.c_str(), 0))
        return false;
    // The link itself, not what it leads to: it must be there even when its target is not.
    const DWORD attributes = ::GetFileAttributesW(wideLink.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The read-only attribute stops every writer; a folder's read-only attribute keeps no file out.
bool PermissionsBind() { return true; }

}  // namespace seo::testing
