// Internet Options on Windows, through the request routine: the fixed proxy list and its bypass
// list, an automatic configuration script, automatic detection, and a changed setting.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>

#include "http/web_request.h"
#include "support/capture_server.h"
#include "support/loopback_proxy.h"
#include "user_proxy_setting.h"

namespace seo {
namespace {

using test::CaptureServer;
using test::HttpAnswer;
using test::LoopbackProxy;
using test::UserProxySetting;

const std::string kOk = HttpAnswer("200 OK", {}, "ok");

// What an automatic configuration said is kept this long; only a check that ran within it can
// tell whether it was asked again.
constexpr auto kRemembered = std::chrono::seconds(30);
using Clock = std::chrono::steady_clock;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The first line the proxy gets for a request to `url` that goes through it.
std::string LineAtTheProxy(const std::string& url) {
    if (url.rfind("https://", 0) == 0) return "CONNECT " + url.substr(8, url.find('/', 8) - 8) + ":443 HTTP/1.1\r\n";
    return "GET " + url + " HTTP/1.1\r\n";
}

// A direct request to a name that never resolves must not wait long for it.
HttpResponse Get(const std::string& url) {
    return WebRequest(HttpRequest{.url = url, .deadline = std::chrono::seconds(30)});
}

const std::string kHttp = "http://service.invalid:8790/api.php";
const std::string kHttps = "https://service.invalid/api.php";

// A fixed proxy list, switched on, with its bypass list.
UserProxySetting::InternetOptions Fixed(std::string list, std::string bypass = {}) {
    return {.enabled = true, .proxyList = std::move(list), .bypass = std::move(bypass)};
}

struct OptionsCase {
    const char* name;
    UserProxySetting::InternetOptions options;  // "%PROXY": the recording proxy's address
    std::string url;  // "%PORT": the port of a capture server on 127.0.0.1
    bool throughProxy;
};

const OptionsCase kOptionsCases[] = {
    {"one proxy for every scheme, http", Fixed("%PROXY"), kHttp, true},
    {"one proxy for every scheme, https", Fixed("%PROXY"), kHttps, true},
    {"an http entry only serves http", Fixed("http=%PROXY"), kHttps, false},
    {"an https entry beside an ftp one", Fixed("ftp=127.0.0.1:9;https=%PROXY"), kHttps, true},
    {"a proxy that is switched off", {.enabled = false, .proxyList = "%PROXY"}, kHttp, false},
    {"<local> bypasses a name without a dot", Fixed("%PROXY", "<local>"), "http://invalid:8790/api.php", false},
    {"<local> leaves a name with a dot", Fixed("%PROXY", "<local>"), kHttp, true},
    {"a wildcard domain", Fixed("%PROXY", "example.org;*.invalid"), kHttp, false},
    {"a wildcard at the end", Fixed("%PROXY", "service.*"), kHttps, false},
    {"a plain name is that name only", Fixed("%PROXY", "invalid"), kHttp, true},
    {"an entry for http", Fixed("%PROXY", "http://service.invalid"), kHttp, false},
    {"an entry for http does not bypass https", Fixed("%PROXY", "http://service.invalid"), kHttps, true},
    {"an entry for the port", Fixed("%PROXY", "service.invalid:8790"), kHttp, false},
    {"an entry for another port", Fixed("%PROXY", "service.invalid:8791"), kHttp, true},
    {"detection that finds nothing leaves the fixed proxy",
     {.enabled = true, .proxyList = "%PROXY", .autoDetect = true},
     kHttp,
     true},
    {"detection that finds nothing, and no fixed proxy", {.autoDetect = true}, kHttp, false},
    {"this machine goes direct", Fixed("%PROXY"), "http://127.0.0.1:%PORT/api.php", false},
    {"this machine by name goes direct", Fixed("%PROXY"), "http://localhost:%PORT/api.php", false},
    // The other tests share the prefix and talk to 127.0.0.1 or localhost: those stay direct.
    {"<-loopback> sends this machine through the proxy", Fixed("%PROXY", "<-loopback>;127.0.0.1;localhost"),
     "http://127.0.0.9:8790/api.php", true},
    {"<-loopback> beside an entry that bypasses it", Fixed("%PROXY", "<-loopback>;127.*;localhost"),
     "http://127.0.0.1:%PORT/api.php", false},
};

TEST(UserProxyInternetOptions, OptionsTable) {
    for (const OptionsCase& c : kOptionsCases) {
        SCOPED_TRACE(c.name);
        LoopbackProxy proxy(kOk, "502 Bad Gateway");
        CaptureServer service(HttpAnswer("200 OK", {}, "direct"));
        UserProxySetting setting;
        UserProxySetting::InternetOptions options = c.options;
        options.proxyList = Replaced(options.proxyList, "%PROXY", proxy.Address());
        setting.SetInternetOptions(options);
        const std::string url = Replaced(c.url, "%PORT", std::to_string(service.Port()));
        const HttpResponse response = Get(url);
        if (c.throughProxy) {
            ASSERT_EQ(proxy.Requests().size(), 1u);
            EXPECT_EQ(proxy.Requests()[0].rfind(LineAtTheProxy(url), 0), 0u) << proxy.Requests()[0];
            EXPECT_EQ(response.outcome.proxy, "http://" + proxy.Address());
            EXPECT_TRUE(service.Requests().empty());
        } else {
            EXPECT_TRUE(proxy.Requests().empty());
            EXPECT_EQ(response.outcome.proxy, "");
            // Only the capture server answers a direct request; the other names lead nowhere.
            const bool toService = c.url.find("%PORT") != std::string::npos;
            EXPECT_EQ(service.Requests().size(), toService ? 1u : 0u);
            EXPECT_EQ(std::string(response.body.begin(), response.body.end()), toService ? "direct" : "");
        }
    }
}

// A script that the setting names decides for each URL; the same request again does not fetch
// it again, and a changed setting counts from the next request on.
TEST(UserProxyInternetOptions, ConfigurationScript) {
    LoopbackProxy proxy(kOk);
    LoopbackProxy other(kOk);
    const std::string script = "function FindProxyForURL(url, host) {\n"
                               "  if (host == \"direct.invalid\") return \"DIRECT\";\n"
                               "  return \"PROXY " + proxy.Address() + "\";\n"
                               "}\n";
    CaptureServer scripts(HttpAnswer("200 OK", {"Content-Type: application/x-ns-proxy-autoconfig"}, script));
    UserProxySetting setting;
    for (const bool autoDetect : {false, true}) {
        SCOPED_TRACE(autoDetect ? "with detection too" : "the script alone");
        setting.SetInternetOptions({.scriptUrl = scripts.Url("/proxy" + std::to_string(autoDetect) + ".pac"),
                                    .autoDetect = autoDetect});
        const std::size_t before = proxy.Requests().size();
        const Clock::time_point started = Clock::now();
        const HttpResponse through = Get(kHttp);
        EXPECT_EQ(std::string(through.body.begin(), through.body.end()), "ok");
        EXPECT_EQ(through.outcome.proxy, "http://" + proxy.Address());
        EXPECT_EQ(Get("http://direct.invalid:8790/api.php").outcome.proxy, "");
        const std::size_t fetched = scripts.Requests().size();
        EXPECT_GE(fetched, 1u);
        EXPECT_EQ(Get(kHttp).outcome.proxy, "http://" + proxy.Address());
        if (Clock::now() - started < kRemembered) {
            EXPECT_EQ(scripts.Requests().size(), fetched) << "the same setting and URL again";
        }
        const auto requests = proxy.Requests();
        ASSERT_EQ(requests.size(), before + 2);
        EXPECT_EQ(requests[before].rfind("GET http://service.invalid:8790/api.php HTTP/1.1\r\n", 0), 0u);
    }

    setting.SetInternetOptions({.enabled = true, .proxyList = other.Address()});
    EXPECT_EQ(Get(kHttp).outcome.proxy, "http://" + other.Address());
    EXPECT_EQ(other.Requests().size(), 1u);
}

// A script that cannot be had leaves the fixed proxy in force, and is not asked for again at
// every request, nor for every new URL.
TEST(UserProxyInternetOptions, ScriptThatFailsLeavesTheFixedProxy) {
    LoopbackProxy proxy(kOk);
    CaptureServer scripts(HttpAnswer("404 Not Found", {}, "no such script"));
    UserProxySetting setting;
    setting.SetInternetOptions(
        {.enabled = true, .proxyList = proxy.Address(), .scriptUrl = scripts.Url("/gone.pac")});
    const Clock::time_point started = Clock::now();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Get(kHttp + "?n=" + std::to_string(i)).outcome.proxy, "http://" + proxy.Address());
    }
    EXPECT_EQ(proxy.Requests().size(), 3u);
    EXPECT_GE(scripts.Requests().size(), 1u);
    if (Clock::now() - started < kRemembered) {
        EXPECT_EQ(scripts.Requests().size(), 1u);
    }
}

}  // namespace
}  // namespace seo
