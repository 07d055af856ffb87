// The environment's proxy variables on Linux, through the request routine: which variable
// counts for which URL, and the forms of no_proxy.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "http/web_request.h"
#include "support/capture_server.h"
#include "support/loopback_proxy.h"
#include "user_proxy_setting.h"

namespace seo {
namespace {

using test::HttpAnswer;
using test::LoopbackProxy;
using test::UserProxySetting;

// The answer the proxy gives to requests it carries.
const std::string kOk = HttpAnswer("200 OK", {}, "ok");

// Replaces every occurrence; the next search starts after the inserted text, so a replacement
// containing from is not scanned again.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Hosts under invalid do not resolve, so a request not sent through the proxy reaches nothing and
// returns no body; the explicit port 8790 lets the no_proxy rows test port matching.
const std::string kHttp = "http://service.invalid:8790/api.php";
const std::string kHttps = "https://service.invalid/api.php";

// Each row sets some variables, requests url, and says whether the recording proxy must carry the
// request.
struct VariablesCase {
    const char* name;
    // Variables and their values; "%PROXY" stands for the recording proxy's address.
    std::vector<std::pair<const char*, const char*>> variables;
    std::string url;
    bool throughProxy;
};

// Only lower-case http_proxy is read for http, while https_proxy and all_proxy count in either
// case, the scheme's variable first and all_proxy after it; an empty http_proxy stops that
// fallback. no_proxy matches the host or a whole-label suffix without letter case, with or without
// a leading dot or "*.", matches only when a given port is the URL's, and is read before NO_PROXY.
const VariablesCase kVariablesCases[] = {
    {"http_proxy", {{"http_proxy", "%PROXY"}}, kHttp, true},
    {"http_proxy with its scheme and a slash", {{"http_proxy", "http://%PROXY/"}}, kHttp, true},
    {"HTTP_PROXY is not read, as libcurl does not", {{"HTTP_PROXY", "%PROXY"}}, kHttp, false},
    {"https_proxy", {{"https_proxy", "%PROXY"}}, kHttps, true},
    {"HTTPS_PROXY", {{"HTTPS_PROXY", "%PROXY"}}, kHttps, true},
    {"all_proxy serves http", {{"all_proxy", "%PROXY"}}, kHttp, true},
    {"ALL_PROXY serves https", {{"ALL_PROXY", "%PROXY"}}, kHttps, true},
    {"an empty http_proxy turns all_proxy off for http", {{"http_proxy", ""}, {"all_proxy", "%PROXY"}}, kHttp, false},
    {"https_proxy comes before all_proxy", {{"https_proxy", "%PROXY"}, {"all_proxy", "127.0.0.1:9"}}, kHttps, true},
    {"no_proxy *", {{"http_proxy", "%PROXY"}, {"no_proxy", "*"}}, kHttp, false},
    {"no_proxy names the host", {{"http_proxy", "%PROXY"}, {"no_proxy", "example.org, service.invalid"}}, kHttp, false},
    {"no_proxy names its domain", {{"http_proxy", "%PROXY"}, {"no_proxy", "invalid"}}, kHttp, false},
    {"no_proxy names its domain with a dot", {{"http_proxy", "%PROXY"}, {"no_proxy", ".invalid"}}, kHttp, false},
    {"no_proxy names a longer name", {{"http_proxy", "%PROXY"}, {"no_proxy", "xservice.invalid"}}, kHttp, true},
    {"no_proxy in capitals", {{"http_proxy", "%PROXY"}, {"no_proxy", "SERVICE.Invalid"}}, kHttp, false},
    {"NO_PROXY", {{"http_proxy", "%PROXY"}, {"NO_PROXY", "service.invalid"}}, kHttp, false},
    {"no_proxy before NO_PROXY",
     {{"http_proxy", "%PROXY"}, {"no_proxy", "other.invalid"}, {"NO_PROXY", "service.invalid"}},
     kHttp,
     true},
    {"no_proxy with the host's port", {{"http_proxy", "%PROXY"}, {"no_proxy", "service.invalid:8790"}}, kHttp, false},
    {"no_proxy with another port", {{"http_proxy", "%PROXY"}, {"no_proxy", "service.invalid:8791"}}, kHttp, true},
    {"no_proxy with *. before the domain", {{"http_proxy", "%PROXY"}, {"no_proxy", "*.invalid"}}, kHttp, false},
    {"no_proxy for https", {{"https_proxy", "%PROXY"}, {"no_proxy", "service.invalid"}}, kHttps, false},
};

TEST(UserProxyEnvironment, VariablesTable) {
    for (const VariablesCase& c : kVariablesCases) {
        SCOPED_TRACE(c.name);
        LoopbackProxy proxy(kOk, "502 Bad Gateway");
        UserProxySetting setting;
        for (const auto& [name, value] : c.variables) {
            // Every %PROXY in a value becomes the proxy's address before the variable is set.
            setting.SetVariable(name, Replaced(value, "%PROXY", proxy.Address()).c_str());
        }
        const HttpResponse response =
            WebRequest(HttpRequest{.url = c.url, .method = HttpMethod::kPost, .bodyText = "a=1"});
        if (c.throughProxy) {
            ASSERT_EQ(proxy.Requests().size(), 1u);
            const bool https = c.url.rfind("https:", 0) == 0;
            const std::string line =
                https ? "CONNECT service.invalid:443 HTTP/1.1\r\n" : "POST " + c.url + " HTTP/1.1\r\n";
            EXPECT_EQ(proxy.Requests()[0].rfind(line, 0), 0u) << proxy.Requests()[0];
            EXPECT_EQ(response.outcome.proxy, "http://" + proxy.Address());
        } else {
            EXPECT_TRUE(proxy.Requests().empty());
            EXPECT_EQ(response.outcome.proxy, "");
            EXPECT_TRUE(response.body.empty());
        }
    }
}

// A proxy's user name and password go to the proxy, never into what the outcome shows.
TEST(UserProxyEnvironment, CredentialsGoToTheProxyOnly) {
    LoopbackProxy proxy(kOk);
    UserProxySetting setting;
    // The credentials in the variable must arrive as a Basic Proxy-Authorization header, while
    // outcome.proxy shows only the scheme and address.
    setting.SetVariable("http_proxy", ("http://user:secret@" + proxy.Address()).c_str());
    const HttpResponse response = WebRequest(HttpRequest{.url = kHttp});
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_NE(proxy.Requests()[0].find("\r\nProxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"), std::string::npos)
        << proxy.Requests()[0];
    EXPECT_EQ(response.outcome.proxy, "http://" + proxy.Address());
}

// A SOCKS proxy only opens the connection: the request goes through it as it would go direct,
// with the path alone in its request line, whether the user set it or the caller named it.
TEST(UserProxyEnvironment, SocksProxyCarriesTheRequestAsItIs) {
    // Runs once with the proxy taken from all_proxy and once with it named in the request.
    for (const bool callerNamesIt : {false, true}) {
        SCOPED_TRACE(callerNamesIt ? "the caller's proxy" : "the user's proxy");
        LoopbackProxy proxy(kOk);
        UserProxySetting setting;
        // With socks5h the proxy resolves the name, so the CONNECT carries service.invalid rather
        // than an address.
        const std::string address = "socks5h://" + proxy.Address();
        if (!callerNamesIt) setting.SetVariable("all_proxy", address.c_str());
        const HttpResponse response = WebRequest(HttpRequest{.url = kHttp, .proxy = callerNamesIt ? address : ""});
        const auto requests = proxy.Requests();
        // The proxy records the SOCKS connect and then the request carried through it, a GET since
        // no method is set, with its path alone.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0], "SOCKS5 CONNECT service.invalid:8790");
        EXPECT_EQ(requests[1].rfind("GET /api.php HTTP/1.1\r\nHost: service.invalid:8790\r\n", 0), 0u) << requests[1];
        EXPECT_EQ(std::string(response.body.begin(), response.body.end()), "ok");
        // outcome.proxy keeps the socks5h scheme as given.
        EXPECT_EQ(response.outcome.proxy, address);
    }
}

}  // namespace
}  // namespace seo
