// The text rules behind the user's proxy: the environment's variables and no_proxy as libcurl
// reads them, Internet Options' proxy and bypass lists, and the loopback exemption. Pure, so
// every platform runs all of them.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <map>
#include <string>

#include "http/hop_target.h"
#include "http/proxy_address.h"
#include "http/proxy_environment.h"
#include "http/proxy_internet_options.h"

namespace seo {
namespace {

// Every hop here asks for /api.php; only scheme, host and port vary, and https is set from the
// scheme text.
HopTarget Hop(const char* scheme, const char* host, int port) {
    const bool https = std::string(scheme) == "https";
    return {https, scheme, host, port, "/api.php"};
}

struct NoProxyCase {
    const char* list;
    const char* host;
    int port;
    bool exempt;
    // libcurl reads this row the same way (no port or "*." entry, which it never matches).
    bool asLibcurl = true;
};

const NoProxyCase kNoProxyCases[] = {
    {"example.com", "example.com", 80, true},
    {"example.com", "www.example.com", 80, true},
    {"example.com", "notexample.com", 80, false},
    {"example.com", "example.com.cn", 80, false},
    {".example.com", "example.com", 80, true},
    {".example.com", "a.b.example.com", 80, true},
    {"EXAMPLE.com", "example.com", 80, true},
    {"example.com.", "example.com", 80, true},
    {"*", "any.where", 80, true},
    {" * ", "any.where", 80, false},
    {"a.b,*", "any.where", 80, false},
    {"ex*.com", "example.com", 80, false},
    {" foo , example.com ", "example.com", 80, true},
    {"foo\texample.com", "example.com", 80, true},
    {"foo example.com", "example.com", 80, true},
    {".", "example.com", 80, false},
    {"", "example.com", 80, false},
    {"127.0.0.0/8", "127.0.0.5", 80, true},
    {"10.0.0.0/8", "127.0.0.5", 80, false},
    {"192.168.1.7", "192.168.1.7", 80, true},
    {"192.168.1.0/24", "192.168.1.200", 80, true},
    {"192.168.1.0/24", "192.168.2.1", 80, false},
    {"0.0.0.0/0", "8.8.8.8", 80, false},  // libcurl reads /0 as the one address
    {"0.0.0.0/0", "0.0.0.0", 80, true},
    {"192.168.1.7/32", "192.168.1.7", 80, true},
    {"127.0.0.1/8", "127.9.9.9", 80, true},
    {"192.168.1.0/33", "192.168.1.0", 80, false},
    {"192.168.1.0/", "192.168.1.0", 80, true},
    {"192.168.1.0/x", "192.168.1.0", 80, true},
    {"192.168.1.0/24x", "192.168.1.9", 80, true},
    {"192.168.1.0/x", "192.168.1.9", 80, false},
    {"192.168.1", "192.168.1.7", 80, false},
    {"1.7", "192.168.1.7", 80, false},
    {"localhost", "127.0.0.1", 80, false},
    {"example.com:8080", "example.com", 8080, true, false},
    {"example.com:8080", "example.com", 80, false},
    {"www.example.com:443", "www.example.com", 443, true, false},
    {"10.1.2.3:81", "10.1.2.3", 81, true, false},
    {"*.example.com", "www.example.com", 80, true, false},
    {"*.example.com", "example.com", 80, true, false},
};

TEST(ProxyRules, NoProxyTable) {
    for (const NoProxyCase& c : kNoProxyCases) {
        SCOPED_TRACE(std::string("\"") + c.list + "\" for " + c.host + ":" + std::to_string(c.port));
        EXPECT_EQ(NoProxyExempts(c.list, c.host, c.port), c.exempt);
    }
}

// libcurl decides the same rows the same way, where it reads them as we do. It is stopped as it
// opens its first socket, which tells where it was going: to the proxy, or to the host itself
// (a name is made to resolve to 10.9.9.9, so nothing is looked up).
TEST(ProxyRules, NoProxyAgreesWithLibcurl) {
    for (const NoProxyCase& c : kNoProxyCases) {
        if (!c.asLibcurl) continue;
        SCOPED_TRACE(std::string("\"") + c.list + "\" for " + c.host);
        CURL* easy = curl_easy_init();
        ASSERT_NE(easy, nullptr);
        const std::string url = "http://" + std::string(c.host) + ":" + std::to_string(c.port) + "/";
        const std::string resolve = std::string(c.host) + ":" + std::to_string(c.port) + ":10.9.9.9";
        curl_slist* resolved = curl_slist_append(nullptr, resolve.c_str());
        bool toProxy = false;
        bool opened = false;
        struct Seen {
            bool* toProxy;
            bool* opened;
        } seen{&toProxy, &opened};
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXY, "http://127.0.0.1:9");
        curl_easy_setopt(easy, CURLOPT_NOPROXY, c.list);
        curl_easy_setopt(easy, CURLOPT_RESOLVE, resolved);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &seen);
        // The unary plus turns the captureless lambda into a plain function pointer, the type
        // curl_easy_setopt's variadic arguments need for this option.
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION,
                         +[](void* data, curlsocktype, curl_sockaddr* address) -> curl_socket_t {
                             const auto* s = static_cast<Seen*>(data);
                             const auto* bytes = reinterpret_cast<const unsigned char*>(address->addr.sa_data);
                             *s->opened = true;
                             // sa_data of an IPv4 address: the port, then the address, in network order.
                             *s->toProxy = address->family == AF_INET && bytes[0] == 0 && bytes[1] == 9 &&
                                           bytes[2] == 127 && bytes[3] == 0 && bytes[4] == 0 && bytes[5] == 1;
                             // Returning CURL_SOCKET_BAD makes libcurl give up that connection, so
                             // only what the callback recorded matters.
                             return CURL_SOCKET_BAD;
                         });
        curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(resolved);
        // If no socket was asked for, libcurl stopped before choosing a route, and the row would
        // prove nothing.
        ASSERT_TRUE(opened);
        // Going direct, not to the proxy, means libcurl found the row exempt.
        EXPECT_EQ(!toProxy, c.exempt);
    }
}

TEST(ProxyRules, EnvironmentVariables) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> variables;
        HopTarget hop;
        const char* proxy;
    };
    const HopTarget http = Hop("http", "service.example", 8790);
    const HopTarget https = Hop("https", "service.example", 443);
    const Case cases[] = {
        {"nothing set", {}, http, ""},
        {"http_proxy", {{"http_proxy", "p:3128"}}, http, "http://p:3128"},
        {"http_proxy with a scheme", {{"http_proxy", "http://p:3128/"}}, http, "http://p:3128/"},
        {"http_proxy padded with spaces", {{"http_proxy", " p:3128 "}}, http, "http://p:3128"},
        {"HTTP_PROXY ignored", {{"HTTP_PROXY", "p:3128"}}, http, ""},
        {"http_proxy does not serve https", {{"http_proxy", "p:3128"}}, https, ""},
        {"https_proxy", {{"https_proxy", "q:3129"}}, https, "http://q:3129"},
        {"HTTPS_PROXY", {{"HTTPS_PROXY", "q:3129"}}, https, "http://q:3129"},
        {"https_proxy before HTTPS_PROXY", {{"https_proxy", "q:1"}, {"HTTPS_PROXY", "q:2"}}, https, "http://q:1"},
        {"https_proxy does not serve http", {{"https_proxy", "q:3129"}}, http, ""},
        {"all_proxy for http", {{"all_proxy", "socks5h://s:1080"}}, http, "socks5h://s:1080"},
        {"ALL_PROXY for https", {{"ALL_PROXY", "a:1"}}, https, "http://a:1"},
        {"all_proxy before ALL_PROXY", {{"all_proxy", "a:1"}, {"ALL_PROXY", "a:2"}}, https, "http://a:1"},
        {"own variable before all_proxy", {{"http_proxy", "p:1"}, {"all_proxy", "a:1"}}, http, "http://p:1"},
        {"empty own variable means none", {{"https_proxy", ""}, {"all_proxy", "a:1"}}, https, ""},
        {"no_proxy", {{"http_proxy", "p:1"}, {"no_proxy", "example"}}, http, ""},
        {"NO_PROXY", {{"http_proxy", "p:1"}, {"NO_PROXY", "service.example"}}, http, ""},
        {"no_proxy shadows NO_PROXY", {{"http_proxy", "p:1"}, {"no_proxy", ""}, {"NO_PROXY", "*"}}, http, "http://p:1"},
        {"no_proxy for https", {{"https_proxy", "q:1"}, {"no_proxy", "*"}}, https, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Returning nullptr for a name not in the map tells an unset variable from one set to the
        // empty string, which the "empty own variable" row needs.
        const auto lookup = [&](const char* name) -> const char* {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(ProxyFromEnvironment(lookup, c.hop), c.proxy);
    }
}

// A bare entry serves both schemes; the first one wins, and its default port is 80. "http=" and
// "https=" entries beat it for their scheme. "socks=" gives a socks4 proxy (default port 1080) to
// a scheme with no entry of its own. Entries split on ';' or spaces, and keys ignore case. ftp
// entries and empty values are dropped, and a scheme and path inside a value are cut.
TEST(ProxyRules, InternetOptionsProxyList) {
    struct Case {
        const char* list;
        const char* forHttp;
        const char* forHttps;
    };
    const Case cases[] = {
        {"", "", ""},
        {"proxy:8080", "http://proxy:8080", "http://proxy:8080"},
        {"proxy", "http://proxy:80", "http://proxy:80"},
        {"http=a:1;https=b:2", "http://a:1", "http://b:2"},
        {"HTTP=a:1 HTTPS=b:2", "http://a:1", "http://b:2"},
        {"http=a:1", "http://a:1", ""},
        {"https=b:2", "", "http://b:2"},
        {"http=a:1;ftp=f:21;c:3", "http://a:1", "http://c:3"},
        {"ftp=f:21", "", ""},
        {"socks=s", "socks4://s:1080", "socks4://s:1080"},
        {"http=a:1;socks=s:9", "http://a:1", "socks4://s:9"},
        {"http=http://a:1/", "http://a:1", ""},
        {"http=;c:3", "http://c:3", "http://c:3"},
        {";; c:3 ;", "http://c:3", "http://c:3"},
        {"a:1;b:2", "http://a:1", "http://a:1"},
        {"[::1]:8080", "http://[::1]:8080", "http://[::1]:8080"},
        {"[::1]", "http://[::1]:80", "http://[::1]:80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(ProxyFromInternetOptionsList(c.list, false), c.forHttp);
        EXPECT_EQ(ProxyFromInternetOptionsList(c.list, true), c.forHttps);
    }
}

// Host patterns ignore case and take '*' anywhere. "<local>" matches names with no dot, so not
// dotted addresses. An entry with a port or a scheme must match that too. Loopback hosts are
// exempt with no entry at all, unless "<-loopback>" appears; after that, only an entry can exempt
// them.
TEST(ProxyRules, InternetOptionsBypassList) {
    struct Case {
        const char* bypass;
        HopTarget hop;
        bool exempt;
    };
    const HopTarget service = Hop("http", "service.example.com", 8790);
    const Case cases[] = {
        {"", service, false},
        {"<local>", Hop("http", "intranet", 80), true},
        {"<LOCAL>", Hop("http", "intranet", 80), true},
        {"<local>", service, false},
        {"<local>", Hop("http", "10.0.0.1", 80), false},
        {"service.example.com", service, true},
        {"SERVICE.Example.COM", service, true},
        {"example.com", service, false},
        {"*.example.com", service, true},
        {"*.example.com", Hop("http", "example.com", 80), false},
        {"*example.com", Hop("http", "example.com", 80), true},
        {"service.*", service, true},
        {"*", service, true},
        {"10.*", Hop("http", "10.1.2.3", 80), true},
        {"10.*", Hop("http", "110.1.2.3", 80), false},
        {"192.168.*.1", Hop("http", "192.168.7.1", 80), true},
        {"s*e*m", service, true},
        {"s*z*m", service, false},
        {"other.com;*.example.com", service, true},
        {"other.com; <local>", service, false},
        {"other.com service.example.com", service, true},
        {"service.example.com:8790", service, true},
        {"service.example.com:8791", service, false},
        {"service.example.com:*", service, true},
        {"http://service.example.com", service, true},
        {"https://service.example.com", service, false},
        {"https://*.example.com", Hop("https", "service.example.com", 443), true},
        {"<-loopback>", service, false},
        // This machine goes direct without an entry, unless "<-loopback>" takes that away.
        {"", Hop("http", "127.0.0.1", 8790), true},
        {"", Hop("https", "localhost", 443), true},
        {"other.com", Hop("http", "[::1]", 80), true},
        {"<-loopback>", Hop("http", "127.0.0.1", 8790), false},
        {"other.com;<-LOOPBACK>", Hop("http", "localhost", 80), false},
        {"<-loopback>;127.*", Hop("http", "127.0.0.1", 8790), true},
        {"<-loopback> <local>", Hop("http", "localhost", 80), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.bypass + "\" for " + c.hop.scheme + "://" + c.hop.host);
        EXPECT_EQ(BypassListExempts(c.bypass, c.hop), c.exempt);
    }
}

// Loopback means localhost (with or without a trailing dot, or as the last label), any four-part
// 127 address, or ::1 with or without brackets.
TEST(ProxyRules, LoopbackHosts) {
    for (const char* host : {"localhost", "LocalHost", "localhost.", "app.localhost", "127.0.0.1", "127.255.0.9",
                             "::1", "[::1]"}) {
        SCOPED_TRACE(host);
        EXPECT_TRUE(IsLoopbackHost(host));
    }
    for (const char* host : {"", "localhost.example", "mylocalhost", "128.0.0.1", "127.0.0", "127.0.0.1.example",
                             "10.0.0.1", "::2"}) {
        SCOPED_TRACE(host);
        EXPECT_FALSE(IsLoopbackHost(host));
    }
}

TEST(ProxyRules, ProxyAddresses) {
    EXPECT_EQ(ParseIpv4("10.1.2.3"), 0x0A010203u);
    EXPECT_EQ(ParseIpv4("255.255.255.255"), 0xFFFFFFFFu);
    for (const char* text : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4 ", "a.b.c.d", "1..2.3", "1234.1.1.1"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseIpv4(text));
    }
    EXPECT_EQ(WithProxyScheme("p:1"), "http://p:1");
    EXPECT_EQ(WithProxyScheme("socks5://p:1"), "socks5://p:1");
    EXPECT_EQ(WithProxyScheme(""), "");
    // True for an http or https proxy, or one with no scheme, which WithProxyScheme makes http;
    // false for socks proxies and for empty text.
    EXPECT_TRUE(ProxyNamesWholeUrl("http://p:1"));
    EXPECT_TRUE(ProxyNamesWholeUrl("HTTPS://p:1"));
    EXPECT_TRUE(ProxyNamesWholeUrl("p:1"));
    EXPECT_FALSE(ProxyNamesWholeUrl(""));
    EXPECT_FALSE(ProxyNamesWholeUrl("socks5h://p:1"));
    EXPECT_FALSE(ProxyNamesWholeUrl("socks4://p:1"));
    // ProxyShown drops user info and everything from the first '/' after the host, so "/a@b" in a
    // path is not taken as user info.
    EXPECT_EQ(ProxyShown("http://user:pw@p:1"), "http://p:1");
    EXPECT_EQ(ProxyShown("http://p:1/a@b"), "http://p:1");
    EXPECT_EQ(ProxyShown("http://u:p@p:1/"), "http://p:1");
    EXPECT_EQ(ProxyShown("u@p:1"), "p:1");
    EXPECT_EQ(ProxyShown("http://p:1"), "http://p:1");
}

}  // namespace
}  // namespace seo
