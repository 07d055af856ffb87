/*
 * Clears every proxy environment variable for the life of the object and puts each back
 * afterwards. The constructor saves the value or absence of each name in kVariables and unsets it,
 * and the destructor restores exactly that set. Set writes only the lower-case names in between.
 */
#include <cstdlib>
#include <optional>

#include "user_proxy_setting.h"

namespace seo::test {

namespace {
constexpr const char* kVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                      "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
}

struct UserProxySetting::Saved {
    const char* name;
    std::optional<std::string> value;
};

// The saved name points at a string literal in kVariables, so it stays valid until the destructor.
UserProxySetting::UserProxySetting() {
    for (const char* name : kVariables) {
        const char* value = std::getenv(name);
        saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        ::unsetenv(name);
    }
}

// A variable that was absent at construction is unset again, even if Set gave it a value.
UserProxySetting::~UserProxySetting() {
    for (const Saved& saved : saved_) {
        if (saved.value) {
            ::setenv(saved.name, saved.value->c_str(), 1);
        } else {
            ::unsetenv(saved.name);
        }
    }
}

void UserProxySetting::SetVariable(const char* name, const char* value) {
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

// An empty argument unsets its variable, so Set("", "", "") leaves no proxy at all.
void UserProxySetting::Set(const std::string& httpProxy, const std::string& httpsProxy, const std::string& bypass) {
    SetVariable("http_proxy", httpProxy.empty() ? nullptr : httpProxy.c_str());
    SetVariable("https_proxy", httpsProxy.empty() ? nullptr : httpsProxy.c_str());
    SetVariable("no_proxy", bypass.empty() ? nullptr : bypass.c_str());
}

}  // namespace seo::test
