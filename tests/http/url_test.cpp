#include "http/url.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace seo {
namespace {

struct UrlCase {
    const char* url;
    const char* host;
    int port;
    const char* path;
};

// The three routines and the one-pass decomposition give the case's parts.
void ExpectParts(const UrlCase& c) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlHost(c.url), c.host);
    EXPECT_EQ(UrlPort(c.url), c.port);
    EXPECT_EQ(UrlPath(c.url), c.path);
    const UrlParts parts = SplitUrl(c.url);
    EXPECT_EQ(parts.host, c.host);
    EXPECT_EQ(parts.port, c.port);
    EXPECT_EQ(parts.path, c.path);
}

constexpr UrlCase kWorkedTable[] = {
    {"http://h.d/api.php", "h.d", 80, "/api.php"},
    {"HTTPS://H.D/Path/X?q=1", "h.d", 443, "/Path/X?q=1"},
    {"h.d:8080/a/b", "h.d", 8080, "/a/b"},
    {"http://h.d", "h.d", 80, "/"},
    {"https://h.d:8443", "h.d", 8443, "/"},
    {"http://h.d/?x=1#f", "h.d", 80, "/?x=1#f"},
    {"http://s.h.d:81/", "s.h.d", 81, "/"},
};

TEST(UrlDecomposition, WorkedTable) {
    for (const auto& c : kWorkedTable) ExpectParts(c);
}

TEST(UrlDecomposition, KeepPortAndMainDomainOnly) {
    EXPECT_EQ(UrlHost("h.d:8080/a/b", false, true), "h.d:8080");
    EXPECT_EQ(UrlHost("http://s.h.d:81/", true), "h.d");
    // Without dropping the port it hangs on the last label.
    EXPECT_EQ(UrlHost("http://s.h.d:81/", true, true), "h.d:81");
    EXPECT_EQ(UrlHost("http://localhost/", true), "localhost");
}

struct LevelsCase {
    int levels;
    const char* full;
    const char* mainOnly;
};

constexpr LevelsCase kLevelsTable[] = {
    {0, "c.d", "d"},
    {1, "b.c.d", "c.d"},
    {2, "a.b.c.d", "b.c.d"},
    {3, "a.b.c.d", "a.b.c.d"},
    {-1, "c.d", "d"},
    {INT_MAX, "a.b.c.d", "a.b.c.d"},
};

TEST(UrlDecomposition, DomainLevelsTable) {
    const Text url = "http://a.b.c.d:8080/x";
    for (const auto& c : kLevelsTable) {
        SCOPED_TRACE(c.levels);
        EXPECT_EQ(UrlHost(url, false, false, c.levels), c.full);
        EXPECT_EQ(UrlHost(url, true, false, c.levels), c.mainOnly);
    }
    EXPECT_EQ(UrlHost(url, false, true, 0), "c.d:8080");
    EXPECT_EQ(UrlHost("HTTPS://A.B.C.D/x", false, false, 0), "c.d");
    // Supplied as 0 is not the same as not supplied.
    EXPECT_EQ(UrlHost(url, false, false, std::nullopt), "a.b.c.d");
}

constexpr UrlCase kEdgeTable[] = {
    {"", "", 80, "/"},
    {"www.h.d/x", "www.h.d", 80, "/x"},
    {"HTTP://WWW.H.D/Path", "www.h.d", 80, "/Path"},
    {"https://H.D/A", "h.d", 443, "/A"},
    // A query straight after the host runs into the host.
    {"http://h.d?x=1", "h.d?x=1", 80, "/"},
    // User information is not recognised.
    {"http://user:pw@h.d/x", "user", 0, "/x"},
    {"http://user:12pw@h.d/x", "user", 12, "/x"},
    // An IPv6 literal ends at its first colon.
    {"http://[::1]:8080/x", "[", 8080, "/x"},
    // Another scheme becomes part of the host.
    {"ftp://h.d/x", "ftp", 0, "//h.d/x"},
    // Only "https" is looked at for the default port.
    {"httpsite.d/x", "httpsite.d", 443, "/x"},
    // A later "http://" decides the host of a scheme-less URL.
    {"h.d/go?to=http://o.d/p", "o.d", 80, "/p"},
    {"http://h.d:/x", "h.d", 0, "/x"},
    {"http://h.d:port/x", "h.d", 0, "/x"},
};

TEST(UrlDecomposition, EdgeCases) {
    for (const auto& c : kEdgeTable) ExpectParts(c);
}

TEST(UrlDecomposition, BadInputNeverCrashes) {
    const Text inputs[] = {
        Text(),
        Text("\x81"),
        Text("http://\x81"),
        Text("http://h.d/\x81"),
        Text(64, '\xFF'),
        "http://" + Text(64, '\xFF') + "/x",
        Text("http://h.d\0/x", 13),
        Text(":"),
        Text("/"),
        Text("."),
        Text("https://"),
        Text("http://"),
        Text(100000, '.'),
    };
    for (const Text& url : inputs) {
        SCOPED_TRACE(url.size());
        const Text host = UrlHost(url);
        EXPECT_LE(host.size(), url.size() + 1);
        const Text path = UrlPath(url);
        EXPECT_FALSE(path.empty());
        const std::int32_t port = UrlPort(url);
        const UrlParts parts = SplitUrl(url);
        EXPECT_EQ(parts.host, host);
        EXPECT_EQ(parts.port, port);
        EXPECT_EQ(parts.path, path);
        for (int levels : {INT_MIN, -1, 0, 1, 5, INT_MAX}) {
            UrlHost(url, true, true, levels);
            UrlHost(url, false, false, levels);
        }
        UrlHost(url, true);
    }
    EXPECT_EQ(UrlHost(Text(64, '\xFF')), Text(64, '\xFF'));
    EXPECT_EQ(UrlPath(Text(64, '\xFF')), "/");
}

}  // namespace
}  // namespace seo
