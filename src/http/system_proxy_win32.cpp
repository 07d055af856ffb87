#include "http/system_proxy.h"

#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "http/proxy_address.h"
#include "http/proxy_internet_options.h"

namespace seo {
namespace {

using Clock = std::chrono::steady_clock;

// How long the outcome of an automatic configuration is kept. Detection that finds nothing
// (the common case: "Automatically detect settings" is on by default) can take seconds, and a
// batch starts many requests at once; the settings themselves are read for every request and
// are part of the key, so a changed setting still applies to the next request.
constexpr auto kDiscoveryLife = std::chrono::seconds(30);
// Limits for fetching a configuration script, so a dead script server cannot hold a request.
constexpr int kScriptTimeoutMs = 10000;

// Proxy and bypass lists are host names and numbers: anything beyond ASCII would name no host.
Text Narrowed(const wchar_t* wide) {
    Text text;
    for (; wide && *wide; ++wide) text += *wide < 0x80 ? static_cast<char>(*wide) : '?';
    return text;
}

// The request's URL for the configuration script: bytes a URL cannot carry as they are escaped.
std::wstring WideUrl(const Text& url) {
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring wide;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            wide += L'%';
            wide += kHex[byte >> 4];
            wide += kHex[byte & 0xF];
        } else {
            wide += static_cast<wchar_t>(byte);
        }
    }
    return wide;
}

// The URL as a configuration script expects it: the port only where it is not the scheme's own.
Text UrlForScript(const HopTarget& hop) {
    const bool ownPort = hop.port == (hop.https ? 443 : 80);
    return hop.scheme + "://" + hop.host + (ownPort ? Text() : ":" + std::to_string(hop.port)) + hop.path;
}

struct InternetOptions {
    bool autoDetect = false;
    std::wstring scriptUrl;
    Text proxy;
    Text bypass;
};

std::optional<InternetOptions> ReadInternetOptions() {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return std::nullopt;
    InternetOptions options;
    options.autoDetect = config.fAutoDetect != FALSE;
    if (config.lpszAutoConfigUrl) options.scriptUrl = config.lpszAutoConfigUrl;
    options.proxy = Narrowed(config.lpszProxy);
    options.bypass = Narrowed(config.lpszProxyBypass);
    for (LPWSTR owned : {config.lpszAutoConfigUrl, config.lpszProxy, config.lpszProxyBypass}) {
        if (owned) GlobalFree(owned);
    }
    return options;
}

// What the automatic configuration said: nothing (`found` false: fall back to the fixed
// settings), direct (an empty proxy), or a proxy list with its own bypass list.
struct Discovery {
    bool found = false;
    Text proxy;
    Text bypass;
};

// One session for every lookup, so the platform can keep a downloaded script between them.
HINTERNET LookupSession() {
    static const HINTERNET session = [] {
        HINTERNET opened = WinHttpOpen(L"", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, 0);
        if (opened) WinHttpSetTimeouts(opened, kScriptTimeoutMs, kScriptTimeoutMs, kScriptTimeoutMs, kScriptTimeoutMs);
        return opened;
    }();
    return session;
}

// One way of automatic configuration: detection, or the script at an address.
Discovery DiscoverBy(HINTERNET session, const std::wstring& url, const std::wstring& scriptUrl) {
    WINHTTP_AUTOPROXY_OPTIONS automatic{};
    if (scriptUrl.empty()) {
        automatic.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
        automatic.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    } else {
        automatic.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
        automatic.lpszAutoConfigUrl = scriptUrl.c_str();
    }
    // A script server inside a company may ask who is asking, as the platform's own lookups answer.
    automatic.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info{};
    if (!WinHttpGetProxyForUrl(session, url.c_str(), &automatic, &info)) return {};
    Discovery discovery;
    discovery.found = true;
    if (info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
        discovery.proxy = Narrowed(info.lpszProxy);
        discovery.bypass = Narrowed(info.lpszProxyBypass);
    }
    if (info.lpszProxy) GlobalFree(info.lpszProxy);
    if (info.lpszProxyBypass) GlobalFree(info.lpszProxyBypass);
    return discovery;
}

// Detection first, then the script, as the platform's own programs try them. Asked for both at
// once, Wine gives up when detection finds nothing, so each is asked for on its own.
Discovery Discover(const InternetOptions& options, const Text& url) {
    const HINTERNET session = LookupSession();
    if (!session) return {};
    const std::wstring wideUrl = WideUrl(url);
    if (options.autoDetect) {
        Discovery detected = DiscoverBy(session, wideUrl, std::wstring());
        if (detected.found) return detected;
    }
    if (!options.scriptUrl.empty()) return DiscoverBy(session, wideUrl, options.scriptUrl);
    return {};
}

// Discover, or what it said for the same settings and URL within its life. Finding nothing
// holds for every URL, so it is kept for the settings alone: each new URL of a batch does not
// detect again. One discovery runs at a time: the requests of a batch that start together wait
// for the first one's answer instead of each detecting again.
Discovery RememberedDiscovery(const InternetOptions& options, const Text& url) {
    struct Remembered {
        Clock::time_point at;
        Discovery discovery;
    };
    static std::mutex mutex;
    static std::map<std::wstring, Remembered> remembered;

    const std::wstring settingsKey = (options.autoDetect ? L"detect\n" : L"\n") + options.scriptUrl;
    const std::wstring urlKey = settingsKey + L"\n" + WideUrl(url);
    std::lock_guard lock(mutex);
    const Clock::time_point now = Clock::now();
    std::erase_if(remembered, [&](const auto& entry) { return now - entry.second.at >= kDiscoveryLife; });
    for (const std::wstring& key : {settingsKey, urlKey}) {
        if (const auto found = remembered.find(key); found != remembered.end()) return found->second.discovery;
    }
    Discovery discovery = Discover(options, url);
    remembered[discovery.found ? urlKey : settingsKey] = {Clock::now(), discovery};
    return discovery;
}

}  // namespace

Text SystemProxyFor(const HopTarget& hop) {
    const std::optional<InternetOptions> options = ReadInternetOptions();
    if (!options) return Text();
    // Decided before any automatic configuration, so requests to the stand-in never wait for one.
    if (IsLoopbackHost(hop.host) && !BypassListTakesLoopback(options->bypass)) return Text();
    // An automatic configuration comes first; where it finds nothing the fixed settings hold,
    // as in the platform's own programs.
    if (options->autoDetect || !options->scriptUrl.empty()) {
        const Discovery discovery = RememberedDiscovery(*options, UrlForScript(hop));
        if (discovery.found) {
            if (discovery.proxy.empty() || BypassListExempts(discovery.bypass, hop)) return Text();
            return ProxyFromInternetOptionsList(discovery.proxy, hop.https);
        }
    }
    if (options->proxy.empty() || BypassListExempts(options->bypass, hop)) return Text();
    return ProxyFromInternetOptionsList(options->proxy, hop.https);
}

}  // namespace seo
