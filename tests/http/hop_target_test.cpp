/*
 * Tests RedirectTarget, which resolves a Location value against the current HopTarget, and
 * LocationOf, which finds that value in a raw response head. Each redirect row gives a location
 * and either the hop it must resolve to or nullopt where it must be refused.
 */
#include "http/hop_target.h"

#include <gtest/gtest.h>

#include <optional>

namespace seo {
namespace {

struct RedirectCase {
    const char* location;
    std::optional<HopTarget> expected;
};

// Fields in order are https, scheme, host, port and path; the scheme text follows the flag.
HopTarget Hop(bool https, const char* host, std::int32_t port, const char* path) {
    return {https, https ? "https" : "http", host, port, path};
}

// From http://h.d:81/dir/a.php?old=1.
const RedirectCase kRedirectCases[] = {
    {"b.php?x=1", Hop(false, "h.d", 81, "/dir/b.php?x=1")},
    {"?retry=1", Hop(false, "h.d", 81, "/dir/a.php?retry=1")},
    {"", std::nullopt},
    {"#part", Hop(false, "h.d", 81, "/dir/a.php?old=1")},
    {"//x.y", Hop(false, "x.y", 80, "/")},
    {"//x.y:", Hop(false, "x.y", 80, "/")},
    {"HTTPS://User:pw@Other.Example:8443/p?q#f", Hop(true, "other.example", 8443, "/p?q")},
    {"/a b/\xB0\xA1\t", Hop(false, "h.d", 81, "/a%20b/%B0%A1%09")},
    {"ftp://h.d/x", std::nullopt},
    {"mailto:a@h.d", std::nullopt},
    {"http:relative", std::nullopt},
    {"http:///x", std::nullopt},
    {"http://[::1]/", std::nullopt},
    {"http://h.d:0/", std::nullopt},
    {"http://h.d:65536/", std::nullopt},
    {"http://h.d:123456/", std::nullopt},
    {"http://h.d:8o/", std::nullopt},
    {"http://h.d?x/", Hop(false, "h.d", 80, "/?x/")},
};

TEST(HopTarget, RedirectLeadsWhereTheLocationResolves) {
    const HopTarget from = TargetOf("http://h.d:81/dir/a.php?old=1");
    ASSERT_EQ(from.path, "/dir/a.php?old=1");
    // Relative locations keep host h.d and port 81 and resolve against /dir/, and a fragment is
    // dropped. A scheme-relative or portless URL gets port 80, and the host is lowercased with
    // user info dropped. Spaces, tabs and high bytes are percent-escaped. Other schemes, empty or
    // bracketed hosts and ports outside 1 to 65535 give nullopt.
    for (const RedirectCase& c : kRedirectCases) {
        SCOPED_TRACE(c.location);
        const std::optional<HopTarget> next = RedirectTarget(from, c.location);
        ASSERT_EQ(next.has_value(), c.expected.has_value());
        if (!next) continue;
        EXPECT_EQ(next->https, c.expected->https);
        EXPECT_EQ(next->scheme, c.expected->scheme);
        EXPECT_EQ(next->host, c.expected->host);
        EXPECT_EQ(next->port, c.expected->port);
        EXPECT_EQ(next->path, c.expected->path);
    }
}

TEST(HopTarget, LocationIsTheFirstLocationLineInAnyLetterCase) {
    // X-Location is another header, and the value is trimmed of spaces and tabs.
    EXPECT_EQ(LocationOf("HTTP/1.1 302 Found\r\nX-Location: /no\r\nlocation: \t /a \r\nLocation: /b\r\n\r\n"), "/a");
    EXPECT_EQ(LocationOf("HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n"), "");
    EXPECT_EQ(LocationOf("HTTP/1.1 302 Found\r\nLocation:"), "");
}

}  // namespace
}  // namespace seo
