/*
 * Checks the text helpers that shape a request and read its answer. NormalizeMethod and VerbFor
 * turn a method value into its verb, ChooseAgent and BuildHeaderText assemble the header text,
 * CurlHeaderEntries splits that text into per-header entries for libcurl, and PlatformProxyString
 * with CurlProxyFor move a proxy setting from the platform form to a curl proxy URL.
 * FinishResponseHeaders and CollectResponseCookies work on the received header block, the first
 * turning missing or oversized text into 5000 spaces that the second reads as no cookies.
 */
#include "http/request_text.h"

#include <gtest/gtest.h>

#include "http/response_headers.h"

namespace seo {
namespace {

TEST(RequestText, VerbAndScheme) {
    EXPECT_STREQ(VerbFor(NormalizeMethod(HttpMethod::kGet)), "GET");
    EXPECT_STREQ(VerbFor(NormalizeMethod(HttpMethod::kPost)), "POST");
    EXPECT_STREQ(VerbFor(NormalizeMethod(HttpMethod::kHead)), "HEAD");
    EXPECT_STREQ(VerbFor(NormalizeMethod(static_cast<HttpMethod>(3))), "GET");
    EXPECT_STREQ(VerbFor(NormalizeMethod(static_cast<HttpMethod>(-1))), "GET");
    EXPECT_TRUE(IsHttpsUrl("HTTPS://h.d/"));
    EXPECT_TRUE(IsHttpsUrl("https://"));
    EXPECT_FALSE(IsHttpsUrl("https:/"));
    EXPECT_FALSE(IsHttpsUrl("http://h.d/"));
    EXPECT_FALSE(IsHttpsUrl(""));
}

struct AgentCase {
    const char* headers;
    const char* agent;
};

// An exact User-Agent line gives its trimmed value; a lone CR or LF ends a line as CR LF does, so
// "User-Agent: a\nX-B: b" gives "a", and "X-A:\r\n..." gives an empty agent because the first
// colon has nothing after it on its line.
constexpr AgentCase kAgentTable[] = {
    {"", kDefaultAgent},
    {"Accept: */*", kDefaultAgent},
    {"User-Agent:  Bot/1.0 ", "Bot/1.0"},
    {"X-A: 1\r\nUser-Agent: Bot/2\r\nX-B: 2", "Bot/2"},
    // Found without letter case, extracted with it: the fallback takes what follows the first
    // colon of the whole text, up to that line's end.
    {"user-agent: lower/1", "lower/1"},
    {"X-A: 1\r\nuser-agent: lower/2", "1"},
    {"X-A: 1\r\nX-B: user-agent: v", "1"},
    {"X-A: 1\rX-B: user-agent: v", "1"},
    {"X-A: 1\nX-B: user-agent: v", "1"},
    {"X-A:\r\nX-B: user-agent: v", ""},
    {"User-Agent: a\nX-B: b", "a"},
    {"User-Agent:", ""},
};

TEST(RequestText, AgentChoice) {
    for (const auto& c : kAgentTable) {
        SCOPED_TRACE(c.headers);
        EXPECT_EQ(ChooseAgent(c.headers), c.agent);
    }
}

// Only the first colon splits, spaces on both sides are trimmed, and the paired 0xA1 bytes around
// x are trimmed as well; text with no colon, empty text or a lone 0x81 byte gives "".
TEST(RequestText, TextAfterColon) {
    EXPECT_EQ(TextAfterColon("a:  b c  "), "b c");
    EXPECT_EQ(TextAfterColon("no colon"), "");
    EXPECT_EQ(TextAfterColon("a:b:c"), "b:c");
    EXPECT_EQ(TextAfterColon("a:\xA1\xA1x\xA1\xA1"), "x");
    EXPECT_EQ(TextAfterColon(""), "");
    EXPECT_EQ(TextAfterColon("\x81"), "");
}

// Defaults let each row name only the fields it needs; cookies left as nullopt means none were
// given, unlike an empty Text.
struct HeaderTextCase {
    const char* name = "";
    const char* headers = "";
    std::optional<Text> cookies{};
    const char* expected = "";
};

// Contains the name of every default line, so none is added.
const char* const kNamesEveryDefault = "X: Accept: Referer: Accept-Language: Content-Type:";

// Missing defaults are appended in the order Accept, Referer, Accept-Language, Content-Type, each
// on its own CR LF line with none at the end; a default is skipped when its exact-case name
// appears anywhere in the given text, and given text ending in CR LF CR LF still gets one more CR
// LF before the added lines. Cookies come last, prefixed "Cookie: " unless they already start with
// "Cookie:".
const HeaderTextCase kHeaderTextTable[] = {
    {.name = "defaults alone",
     .expected = "Accept: */*\r\nReferer: http://h.d/api.php\r\nAccept-Language: zh-cn\r\n"
                 "Content-Type: application/x-www-form-urlencoded"},
    {.name = "upload header text",
     .headers = "Content-Type:multipart/form-data; boundary=B\r\n\r\n",
     .expected = "Content-Type:multipart/form-data; boundary=B\r\n\r\n\r\nAccept: */*\r\n"
                 "Referer: http://h.d/api.php\r\nAccept-Language: zh-cn"},
    {.name = "trailing CR LF kept when nothing is added",
     .headers = "Accept: a\r\nReferer: r\r\nAccept-Language: l\r\nContent-Type: c\r\n",
     .expected = "Accept: a\r\nReferer: r\r\nAccept-Language: l\r\nContent-Type: c\r\n"},
    {.name = "contained anywhere counts", .headers = kNamesEveryDefault, .expected = kNamesEveryDefault},
    {.name = "letter case counts",
     .headers = "accept: x",
     .expected = "accept: x\r\nAccept: */*\r\nReferer: http://h.d/api.php\r\nAccept-Language: zh-cn\r\n"
                 "Content-Type: application/x-www-form-urlencoded"},
    {.name = "empty given cookies add nothing",
     .headers = kNamesEveryDefault,
     .cookies = Text(),
     .expected = kNamesEveryDefault},
    {.name = "cookies get a prefix",
     .headers = kNamesEveryDefault,
     .cookies = "a=1",
     .expected = "X: Accept: Referer: Accept-Language: Content-Type:\r\nCookie: a=1"},
    {.name = "cookies with a prefix stay",
     .headers = kNamesEveryDefault,
     .cookies = "Cookie:a=1",
     .expected = "X: Accept: Referer: Accept-Language: Content-Type:\r\nCookie:a=1"},
};

TEST(RequestText, HeaderTextTable) {
    for (const auto& c : kHeaderTextTable) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildHeaderText("http://h.d/api.php", c.headers, c.cookies), c.expected);
    }
    EXPECT_EQ(BuildHeaderText("HTTP://H.D/A", "", std::nullopt).find("Referer: HTTP://H.D/A\r\n"), 13u);
}

// Every result ends with the four empty-valued removals, which tell libcurl to drop those headers
// of its own; an empty line is dropped, and lines with an empty value, no colon or no name stay
// inside an entry with their CR LF, as the expected values show.
TEST(RequestText, HeaderEntriesKeepEveryLineAndRemoveTransportDefaults) {
    using Entries = std::vector<std::string>;
    const Entries removals = {"Accept:", "Content-Type:", "Expect:", "Proxy-Connection:"};
    auto with = [&](Entries e) {
        e.insert(e.end(), removals.begin(), removals.end());
        return e;
    };
    EXPECT_EQ(CurlHeaderEntries("A: 1\r\n\r\nB:2"), with({"A: 1", "B:2"}));
    EXPECT_EQ(CurlHeaderEntries("A: 1\r\nEmpty:\r\nNoColon\r\n: x\r\nB: 2"),
              with({"A: 1\r\nEmpty:\r\nNoColon\r\n: x", "B: 2"}));
    EXPECT_EQ(CurlHeaderEntries("Empty:\r\nNoColon\r\nA: 1"), with({"Empty:\r\nNoColon\r\nA: 1"}));
    // A leading line with nothing before its colon cannot be carried.
    EXPECT_EQ(CurlHeaderEntries(": x\r\nA: 1"), with({"A: 1"}));
    // Passing true drops the cookie and Authorization lines and keeps the rest.
    EXPECT_EQ(CurlHeaderEntries("A: 1\r\ncookie: c=1\r\nAuthorization: x\r\nB: 2", true), with({"A: 1", "B: 2"}));
    EXPECT_EQ(CurlHeaderEntries(""), removals);
}

TEST(RequestText, ProxyTranslation) {
    EXPECT_EQ(PlatformProxyString("http://h.d/", ""), "");
    EXPECT_EQ(PlatformProxyString("http://h.d/", "p:8080"), "http=p:8080");
    EXPECT_EQ(PlatformProxyString("HTTPS://h.d/", "p:8080"), "p:8080");
    EXPECT_EQ(CurlProxyFor("http=p:8080", false), "http://p:8080");
    EXPECT_EQ(CurlProxyFor("http=p:8080", true), "");  // serves http only
    EXPECT_EQ(CurlProxyFor("p:8080", true), "http://p:8080");
    EXPECT_EQ(CurlProxyFor("http=a:1 https=b:2", true), "http://b:2");
    EXPECT_EQ(CurlProxyFor("https=b:2;c:3", false), "http://c:3");
    EXPECT_EQ(CurlProxyFor("http=socks5://s:1080", false), "socks5://s:1080");
    EXPECT_EQ(CurlProxyFor("", false), "");
}

// Header text of 4999 bytes is kept, while 5000 bytes or none becomes 5000 spaces; SET-COOKIE and
// sEt-CoOkIe, the second inside a value, both become Set-Cookie.
TEST(ResponseHeaders, FitOrSpaces) {
    EXPECT_EQ(FinishResponseHeaders(nullptr), Text(5000, ' '));
    const Text fits(4999, 'h');
    EXPECT_EQ(FinishResponseHeaders(&fits), fits);
    const Text tooBig(5000, 'h');
    EXPECT_EQ(FinishResponseHeaders(&tooBig), Text(5000, ' '));
    const Text mixed = "HTTP/1.1 200 OK\r\nSET-COOKIE: a=1\r\nX: mentions sEt-CoOkIe\r\n\r\n";
    EXPECT_EQ(FinishResponseHeaders(&mixed), "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nX: mentions Set-Cookie\r\n\r\n");
}

struct CookieCase {
    const char* headers;
    const char* cookies;
};

// Each Set-Cookie value is cut at its first semicolon and trimmed, and values are joined with ";
// "; an empty Set-Cookie adds nothing.
constexpr CookieCase kCookieTable[] = {
    {"HTTP/1.1 200 OK\r\nX: 1\r\n\r\n", ""},
    {"HTTP/1.1 200 OK\r\nSet-Cookie: theme=dark; path=/\r\nSet-Cookie: lang=cn\r\n\r\n", "theme=dark; lang=cn"},
    {"HTTP/1.1 200 OK\r\nSet-Cookie:  a=1 ;x\r\n\r\n", "a=1"},
    // A value mentioning the name is a cookie line too.
    {"HTTP/1.1 200 OK\r\nX: see Set-Cookie: here\r\n\r\n", "X: see  here"},
    {"HTTP/1.1 200 OK\r\nSet-Cookie:\r\n\r\n", ""},
};

TEST(ResponseHeaders, CookieTable) {
    for (const auto& c : kCookieTable) {
        SCOPED_TRACE(c.headers);
        EXPECT_EQ(CollectResponseCookies(c.headers), c.cookies);
    }
    // The 5000-space text from FinishResponseHeaders yields no cookies.
    EXPECT_EQ(CollectResponseCookies(Text(5000, ' ')), "");
}

}  // namespace
}  // namespace seo
