#pragma once
// The proxy the user has set, made for the length of a test the way a user makes it: the
// environment's variables on Linux, Internet Options in the current user's registry on Windows.
// The constructor clears whatever was set (a test machine's own proxy included) and the
// destructor puts it back, so each test starts from no proxy at all.
#include <string>
#include <vector>

namespace seo::test {

class UserProxySetting {
public:
    UserProxySetting();
    ~UserProxySetting();
    UserProxySetting(const UserProxySetting&) = delete;
    UserProxySetting& operator=(const UserProxySetting&) = delete;

    // A proxy for http URLs, one for https URLs and a list of hosts that go direct, each in the
    // platform's own form; an empty text sets nothing.
    void Set(const std::string& httpProxy, const std::string& httpsProxy, const std::string& bypass);

#ifdef _WIN32
    // Internet Options as the dialog writes them: a fixed proxy list (used only when `enabled`)
    // with its bypass list, an automatic configuration script and automatic detection.
    struct InternetOptions {
        bool enabled = false;
        std::string proxyList{};
        std::string bypass{};
        std::string scriptUrl{};
        bool autoDetect = false;
    };
    void SetInternetOptions(const InternetOptions& options);
#else
    // One variable; unset when `value` is absent.
    void SetVariable(const char* name, const char* value);
#endif

private:
    struct Saved;
    std::vector<Saved> saved_;  // what was set before, put back at the end
#ifdef _WIN32
    bool connectionsKeyMade_ = false;  // the key for the binary settings did not exist before
#endif
};

}  // namespace seo::test
