#include "json/answer_helper/token_win32.h"

namespace seo {

HANDLE CreateHelperToken() {
    HANDLE own = nullptr;
    // The restricted token's handle has this one's rights: enough to label it and start with it.
    const DWORD rights = TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ADJUST_DEFAULT | TOKEN_ASSIGN_PRIMARY;
    if (!::OpenProcessToken(::GetCurrentProcess(), rights, &own)) return nullptr;
    HANDLE token = nullptr;
    // Only the privilege of walking folders is left, which every process has.
    const BOOL restricted =
        ::CreateRestrictedToken(own, DISABLE_MAX_PRIVILEGE, 0, nullptr, 0, nullptr, 0, nullptr, &token);
    ::CloseHandle(own);
    if (!restricted) return nullptr;

    SID_IDENTIFIER_AUTHORITY authority = SECURITY_MANDATORY_LABEL_AUTHORITY;
    PSID low = nullptr;
    if (!::AllocateAndInitializeSid(&authority, 1, SECURITY_MANDATORY_LOW_RID, 0, 0, 0, 0, 0, 0, 0, &low)) {
        ::CloseHandle(token);
        return nullptr;
    }
    // At low integrity the system refuses it write access to whatever has the default, medium
    // label: the user's files and folders, their registry, other programs.
    TOKEN_MANDATORY_LABEL label{};
    label.Label.Attributes = SE_GROUP_INTEGRITY;
    label.Label.Sid = low;
    const BOOL lowered = ::SetTokenInformation(token, TokenIntegrityLevel, &label,
                                               static_cast<DWORD>(sizeof label + ::GetLengthSid(low)));
    ::FreeSid(low);
    if (!lowered) {
        ::CloseHandle(token);
        return nullptr;
    }
    return token;
}

}  // namespace seo
