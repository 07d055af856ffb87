/*
 * Checks WebRequest byte for byte against a local CaptureServer, which records each raw request it
 * receives and answers from a script. Every test compares the exact bytes sent and the body,
 * header block and cookies returned. A table runs one request per row through both the named
 * HttpRequest form and the positional form, expanding "%HOST" to the server's address. Separate
 * tests cover large and piecewise bodies, answers cut short, failures (which return an empty body,
 * 5000 spaces as headers and empty cookies), redirect limits and origins, connection reuse,
 * proxies, and the process-wide cookie store, which each cookie test clears before and after.
 */
#include "http/web_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "http/cookie_store.h"
#include "support/capture_server.h"

namespace seo {
namespace {

using test::CaptureOptions;
using test::CaptureServer;
using test::HttpAnswer;

// The agent line expected right after Host whenever the header text has no User-Agent line of its
// own.
const std::string kAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n";
// The default answer of every table row.
const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
// kOk up to and including its blank line, the header block expected back for it.
const std::string kOkHeaders = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n";
// Caller header text for the upload row, ending in an empty line that the expected request shows
// is not sent.
const std::string kUploadHeaders =
    "Content-Type:multipart/form-data; boundary=----WebKitFormBoundaryB7BfOcAAFtzC33eK\r\n\r\n";

// Replaces left to right and resumes the search after the inserted text, so a `to` that contains
// `from` cannot loop: Replaced("a%HOSTb", "%HOST", "x") gives "axb".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Copies byte for byte, so NUL and high bytes survive the comparison.
std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The routine's two forms: the named one the program calls, and the positional one, which
// must send the same bytes and give back the same.
enum class Form { kNamed, kPositional };
// Tests loop over this to run each check once per form.
constexpr Form kForms[] = {Form::kNamed, Form::kPositional};

const char* FormName(Form form) { return form == Form::kNamed ? "named form" : "positional form"; }

// Adapts the positional form to an HttpResponse so both forms are checked against the same
// expectations.
HttpResponse Call(Form form, const HttpRequest& r) {
    if (form == Form::kNamed) return WebRequest(r);
    // Values the positional form must overwrite.
    Text cookies = "before";
    // No expectation is "before", so a form that leaves either output untouched fails the
    // comparison.
    Text headers = "before";
    // The method goes in as its int value, so the out-of-range methods of the table reach this
    // form too.
    Bytes body = WebRequest(r.url, static_cast<int>(r.method), r.bodyText, r.requestCookies, &cookies,
                            r.requestHeaders, &headers, r.noRedirect, r.bodyBytes, r.proxy);
    return {std::move(body), std::move(headers), std::move(cookies)};
}

// One call of the routine against a capture server, in the manner of curl's test cases:
// "%HOST" in `url`, `path`, `headers`, `cookies`, `proxy`, the answers and the expectations
// stands for 127.0.0.1:<port>. A row names what differs from a GET of /api.php that the server
// answers with a plain "ok". The shared cookie store starts each row empty.
struct RequestCase {
    // Shown by SCOPED_TRACE when a row fails.
    const char* name = "";
    std::string path = "/api.php";
    // Non-empty: the URL called instead of the server's `path` (with `proxy`, a name the
    // server answers for as the proxy).
    std::string url{};
    // Expanded like the rest. For example, "%HOST https=%HOST" names the server as the proxy for
    // both schemes.
    std::string proxy{};
    // Answers to the first requests, before `answer`: the hops of a redirect chain...
    std::vector<std::string> earlierAnswers{};
    // ...and the requests they answered, in order; `expectedRequest` is the last one.
    std::vector<std::string> expectedEarlierRequests{};
    // Rows also cast out-of-range ints here to check what the routine falls back to.
    HttpMethod method = HttpMethod::kGet;
    std::string bodyText{};
    // Absent means the caller gives no cookies, so the shared store is read and filled. Any value,
    // even an empty one, is the caller's cookie text, and the store is left alone.
    std::optional<std::string> cookies{};
    // Raw header text whose lines are separated by CR LF without a final one; the expected
    // requests show each line re-sent with its own CR LF.
    std::string headers{};
    // Sent instead of bodyText whenever non-empty, as the "bytes win over text" row expects.
    std::string bodyBytes{};
    std::string answer = kOk;
    // The whole last request as the server received it, head and body.
    std::string expectedRequest{};
    std::string expectedBody = "ok";
    std::string expectedHeaders = kOkHeaders;
    // The cookies collected from Set-Cookie lines, joined as "name=value; name=value".
    std::string expectedCookies{};
};

// The default lines, always in this order, after the agent line and any caller lines. Cookies of
// the caller come after them and cookies from the store before them, and a Content-Length line
// follows only when a body is sent. Referer is the URL first requested, and the redirect rows keep
// it unchanged on later hops.
const std::string kFormDefaults =
    "Accept: */*\r\nReferer: http://%HOST/api.php\r\nAccept-Language: zh-cn\r\n"
    "Content-Type: application/x-www-form-urlencoded\r\n";
// The default lines for a call of `path` on the server.
std::string FormDefaultsFor(const std::string& path) { return Replaced(kFormDefaults, "/api.php", path); }
// The first request of the POST rows that are redirected, with their three-byte body a=1.
const std::string kFormPost = "POST /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                              "Content-Length: 3\r\n\r\na=1";
// Announces 100 body bytes but sends none, so a HEAD call must not wait for them.
const std::string kHeadAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";
// The explicit length keeps the bytes after the embedded NUL; the string is the first 29 bytes of
// the literal, matching the upload row's Content-Length.
const std::string kUploadBody("------B\r\nname=\"\xB0\xA1.txt\"\r\n\r\n\0\xFF\r\n", 29);

// Each row changes one thing from the default GET. Together the rows pin the placement of default
// and caller headers, which methods send a body, how cookie text is prefixed, the unescaped path,
// Set-Cookie rewriting, answer normalising, relative, dot-segment and cross-scheme Location
// handling, and cookie storage across hops. The last row is a proxied redirect to https. Its
// tunnel is refused with a 502, and it must end with the failure result of 5000 spaces.
const std::vector<RequestCase> kRequestCases = {
    {.name = "form post of the rewrite call",
     .method = HttpMethod::kPost,
     .bodyText = "user=api&str=YWJj&sign=0a1b",
     .expectedRequest = "POST /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                        "Content-Length: 27\r\n\r\nuser=api&str=YWJj&sign=0a1b"},
    {.name = "multipart upload call",
     .method = HttpMethod::kPost,
     .headers = kUploadHeaders,
     .bodyBytes = kUploadBody,
     .expectedRequest = "POST /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine +
                        "Content-Type:multipart/form-data; boundary=----WebKitFormBoundaryB7BfOcAAFtzC33eK\r\n"
                        "Accept: */*\r\nReferer: http://%HOST/api.php\r\nAccept-Language: zh-cn\r\n"
                        "Content-Length: 29\r\n\r\n" + kUploadBody},
    {.name = "GET sends no body",
     .method = HttpMethod::kGet,
     .bodyText = "text",
     .bodyBytes = "bytes",
     .expectedRequest = "GET /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults + "\r\n"},
    {.name = "method 3 is GET",
     .method = static_cast<HttpMethod>(3),
     .bodyText = "text",
     .expectedRequest = "GET /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults + "\r\n"},
    {.name = "method -1 is GET",
     .method = static_cast<HttpMethod>(-1),
     .bodyBytes = "bytes",
     .expectedRequest = "GET /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults + "\r\n"},
    {.name = "HEAD carries its body and ends after the headers",
     .method = HttpMethod::kHead,
     .bodyText = "body",
     .answer = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n",
     .expectedRequest = "HEAD /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                        "Content-Length: 4\r\n\r\nbody",
     .expectedBody = "",
     .expectedHeaders = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"},
    {.name = "bytes win over text",
     .method = HttpMethod::kPost,
     .bodyText = "text",
     .bodyBytes = "bytes",
     .expectedRequest = "POST /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                        "Content-Length: 5\r\n\r\nbytes"},
    {.name = "empty POST",
     .method = HttpMethod::kPost,
     .expectedRequest = "POST /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                        "Content-Length: 0\r\n\r\n"},
    {.name = "a lower-case accept line does not count",
     .headers = "accept: text/html",
     .expectedRequest = "GET /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + "accept: text/html\r\n" +
                        kFormDefaults + "\r\n"},
    {.name = "Referer inside another value suppresses the default",
     .headers = "X-Note: no Referer: here",
     .expectedRequest = "GET /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine +
                        "X-Note: no Referer: here\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
                        "Content-Type: application/x-www-form-urlencoded\r\n\r\n"},
    {.name = "a User-Agent line is the agent and stays in place",
     .headers = "X-First: 1\r\nUser-Agent:  Bot/1.0 \r\nX-Last: 2",
     .expectedRequest = "GET /api.php HTTP/1.1\r\nHost: %HOST\r\n"
                        "X-First: 1\r\nUser-Agent:  Bot/1.0 \r\nX-Last: 2\r\n" + kFormDefaults + "\r\n"},
    // No CR or LF of the agent reaches the wire: without a User-Agent line in the header text
    // the agent ends at its line's end; with one in any letter case, that line is the one
    // User-Agent line sent, in place.
    {.name = "an agent taken after a line break ends at its line's end",
     .headers = "X-A: 1\r\nX-B: user-agent: v",
     .expectedRequest = "GET /api.php HTTP/1.1\r\nHost: %HOST\r\nUser-Agent: 1\r\n"
                        "X-A: 1\r\nX-B: user-agent: v\r\n" + kFormDefaults + "\r\n"},
    {.name = "a lower-case user-agent line is the one agent line",
     .headers = "X-A: 1\r\nuser-agent: lower/2",
     .expectedRequest = "GET /api.php HTTP/1.1\r\nHost: %HOST\r\n"
                        "X-A: 1\r\nuser-agent: lower/2\r\n" + kFormDefaults + "\r\n"},
    {.name = "header lines go out byte for byte",
     .headers = "X-Tight:value\r\nX-Empty:\r\nNo colon here\r\nX-Blank:  \r\n: no name\r\n\r\nX-After-Empty: 1",
     .expectedRequest = "GET /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine +
                        "X-Tight:value\r\nX-Empty:\r\nNo colon here\r\nX-Blank:  \r\n: no name\r\n"
                        "X-After-Empty: 1\r\n" + kFormDefaults + "\r\n"},
    {.name = "lines the transport would drop lead the header text",
     .headers = "Lead-Empty:\r\nNo colon\r\nX-Real: 1",
     .expectedRequest = "GET /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine +
                        "Lead-Empty:\r\nNo colon\r\nX-Real: 1\r\n" + kFormDefaults + "\r\n"},
    {.name = "cookies without a Cookie prefix get one",
     .cookies = "a=1; b=2",
     .expectedRequest = "GET /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                        "Cookie: a=1; b=2\r\n\r\n"},
    {.name = "cookies with a Cookie prefix go as they are",
     .cookies = "Cookie:c=3",
     .expectedRequest = "GET /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                        "Cookie:c=3\r\n\r\n"},
    {.name = "the path goes out unescaped",
     .path = "/p a/%41?q=\xB0\xA1#frag",
     .expectedRequest = "GET /p a/%41?q=\xB0\xA1#frag HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine +
                        "Accept: */*\r\nReferer: http://%HOST/p a/%41?q=\xB0\xA1#frag\r\n"
                        "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n"},
    {.name = "an error status still gives its body",
     .answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone",
     .expectedRequest = "GET /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults + "\r\n",
     .expectedBody = "gone",
     .expectedHeaders = "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\n"},
    {.name = "set-cookie in any case is rewritten and collected",
     .cookies = std::string(),
     .answer = "HTTP/1.1 200 OK\r\nSet-Cookie: theme=dark; path=/\r\nset-cookie: lang=cn\r\n"
               "Content-Length: 2\r\n\r\nok",
     .expectedRequest = "GET /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults + "\r\n",
     .expectedHeaders =
         "HTTP/1.1 200 OK\r\nSet-Cookie: theme=dark; path=/\r\nSet-Cookie: lang=cn\r\nContent-Length: 2\r\n\r\n",
     .expectedCookies = "theme=dark; lang=cn"},
    {.name = "only the final block after an informational one",
     .method = HttpMethod::kPost,
     .bodyText = "x",
     .answer = "HTTP/1.1 100 Continue\r\n\r\n" + kOk,
     .expectedRequest = "POST /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                        "Content-Length: 1\r\n\r\nx"},
    {.name = "bare line feeds in the answer become CR LF",
     .answer = "HTTP/1.1 200 OK\nX-A: 1\nContent-Length: 2\n\nok",
     .expectedRequest = "GET /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults + "\r\n",
     .expectedHeaders = "HTTP/1.1 200 OK\r\nX-A: 1\r\nContent-Length: 2\r\n\r\n"},
    {.name = "a chunked answer is joined",
     .answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
               "5\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n",
     .expectedRequest = "GET /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults + "\r\n",
     .expectedBody = "hello world",
     .expectedHeaders = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"},
    {.name = "a relative Location is read against the path requested",
     .path = "/dir/sub/a.php",
     .earlierAnswers = {HttpAnswer("302 Found", {"Location: b.php?x=1"}, "moved")},
     .expectedEarlierRequests = {"POST /dir/sub/a.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine +
                                 FormDefaultsFor("/dir/sub/a.php") + "Content-Length: 3\r\n\r\na=1"},
     .method = HttpMethod::kPost,
     .bodyText = "a=1",
     .expectedRequest = "GET /dir/sub/b.php?x=1 HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine +
                        FormDefaultsFor("/dir/sub/a.php") + "\r\n"},
    {.name = "a Location of a query alone keeps the path",
     .earlierAnswers = {HttpAnswer("302 Found", {"Location: ?retry=1"}, "")},
     .expectedEarlierRequests = {kFormPost},
     .method = HttpMethod::kPost,
     .bodyText = "a=1",
     .expectedRequest = "GET /api.php?retry=1 HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults + "\r\n"},
    {.name = "a Location a level up replaces the last two segments",
     .path = "/dir/sub/a.php?q=1",
     .earlierAnswers = {HttpAnswer("301 Moved Permanently", {"Location: ../up/c.php"}, "")},
     .expectedEarlierRequests = {"GET /dir/sub/a.php?q=1 HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine +
                                 FormDefaultsFor("/dir/sub/a.php?q=1") + "\r\n"},
     .expectedRequest = "GET /dir/up/c.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine +
                        FormDefaultsFor("/dir/sub/a.php?q=1") + "\r\n"},
    {.name = "a scheme-relative Location to the same origin keeps the caller's cookies",
     .earlierAnswers = {HttpAnswer("302 Found", {"Location: //%HOST/other?q#part"}, "")},
     .expectedEarlierRequests = {"GET /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                                 "Cookie: mine=1\r\n\r\n"},
     .cookies = "mine=1",
     .expectedRequest = "GET /other?q HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                        "Cookie: mine=1\r\n\r\n"},
    {.name = "an absolute Location is followed with its dot segments removed and a space escaped",
     .earlierAnswers = {HttpAnswer("307 Temporary Redirect", {"Location: http://%HOST/abs/p a/./x"}, "")},
     .expectedEarlierRequests = {kFormPost},
     .method = HttpMethod::kPost,
     .bodyText = "a=1",
     .expectedRequest = "POST /abs/p%20a/x HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                        "Content-Length: 3\r\n\r\na=1"},
    {.name = "HEAD stays HEAD through a 301",
     .earlierAnswers = {"HTTP/1.1 301 Moved Permanently\r\nLocation: /moved\r\nContent-Length: 5\r\n\r\n"},
     .expectedEarlierRequests = {"HEAD /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                                 "Content-Length: 1\r\n\r\nb"},
     .method = HttpMethod::kHead,
     .bodyText = "b",
     .answer = kHeadAnswer,
     .expectedRequest = "HEAD /moved HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                        "Content-Length: 1\r\n\r\nb",
     .expectedBody = "",
     .expectedHeaders = kHeadAnswer},
    {.name = "HEAD stays HEAD through a 303",
     .earlierAnswers = {"HTTP/1.1 303 See Other\r\nLocation: moved\r\nContent-Length: 5\r\n\r\n"},
     .expectedEarlierRequests = {"HEAD /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                                 "Content-Length: 1\r\n\r\nb"},
     .method = HttpMethod::kHead,
     .bodyText = "b",
     .answer = kHeadAnswer,
     .expectedRequest = "HEAD /moved HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                        "Content-Length: 1\r\n\r\nb",
     .expectedBody = "",
     .expectedHeaders = kHeadAnswer},
    {.name = "a cookie set on a redirect hop is stored and sent on the next hop",
     .earlierAnswers = {HttpAnswer("302 Found", {"Set-Cookie: hop=1; path=/", "Location: /next"}, "")},
     .expectedEarlierRequests = {"GET /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults + "\r\n"},
     .expectedRequest = "GET /next HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + "Cookie: hop=1\r\n" +
                        kFormDefaults + "\r\n"},
    {.name = "a cookie set on a redirect hop is not stored when the caller gives cookies",
     .earlierAnswers = {HttpAnswer("302 Found", {"Set-Cookie: hop=1; path=/", "Location: /next"}, "")},
     .expectedEarlierRequests = {"GET /api.php HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                                 "Cookie: mine=1\r\n\r\n"},
     .cookies = "mine=1",
     .expectedRequest = "GET /next HTTP/1.1\r\nHost: %HOST\r\n" + kAgentLine + kFormDefaults +
                        "Cookie: mine=1\r\n\r\n"},
    {.name = "through a proxy for both schemes, an http to https redirect tunnels",
     .url = "http://service.example:8790/api.php",
     .proxy = "%HOST https=%HOST",
     .earlierAnswers = {HttpAnswer("302 Found", {"Location: https://service.example/secure"}, "")},
     .expectedEarlierRequests = {"GET http://service.example:8790/api.php HTTP/1.1\r\nHost: service.example:8790\r\n" +
                                 kAgentLine + Replaced(kFormDefaults, "%HOST", "service.example:8790") + "\r\n"},
     .answer = HttpAnswer("502 Bad Gateway", {}, ""),
     .expectedRequest = "CONNECT service.example:443 HTTP/1.1\r\nHost: service.example:443\r\n" + kAgentLine +
                        "Proxy-Connection: Keep-Alive\r\n\r\n",
     .expectedBody = "",
     .expectedHeaders = std::string(5000, ' ')},
};

// Runs every row in both forms on a fresh server, so each server's request numbering starts at
// zero.
TEST(WebRequest, RequestTable) {
    for (const RequestCase& c : kRequestCases) {
        SCOPED_TRACE(c.name);
        for (const Form form : kForms) {
            SCOPED_TRACE(FormName(form));
            // Both forms run the same row, so without this the second form would send cookies the
            // first one stored.
            ClearSharedCookies();
            std::string host;
            auto expand = [&](const std::string& s) { return Replaced(s, "%HOST", host); };
            CaptureServer server([&](const std::string&, int number) {
                const auto n = static_cast<std::size_t>(number);
                // With one earlier answer, request 0 gets it, and request 1 and any after get
                // `answer`.
                return expand(n < c.earlierAnswers.size() ? c.earlierAnswers[n] : c.answer);
            });
            // Assigned before the call sends anything, because the responder expands answers
            // through `host` as requests arrive.
            host = server.Address();
            std::optional<Text> cookies;
            // Keeps an empty string distinct from no cookies, since the two take different paths.
            if (c.cookies) cookies = expand(*c.cookies);
            const HttpResponse response = Call(form, {.url = c.url.empty() ? server.Url(c.path) : expand(c.url),
                                                      .method = c.method,
                                                      .bodyText = c.bodyText,
                                                      .requestCookies = cookies,
                                                      .requestHeaders = expand(c.headers),
                                                      .bodyBytes = Bytes(c.bodyBytes.begin(),
                                                                         c.bodyBytes.end()),
                                                      .proxy = expand(c.proxy)});
            const auto requests = server.Requests();
            // An extra or missing hop makes the per-index checks meaningless, so a count mismatch
            // ends the test here.
            ASSERT_EQ(requests.size(), c.expectedEarlierRequests.size() + 1);
            for (std::size_t i = 0; i < c.expectedEarlierRequests.size(); ++i) {
                EXPECT_EQ(requests[i], expand(c.expectedEarlierRequests[i])) << "request " << i;
            }
            EXPECT_EQ(requests.back(), expand(c.expectedRequest));
            EXPECT_EQ(AsString(response.body), c.expectedBody);
            EXPECT_EQ(response.headers, c.expectedHeaders);
            EXPECT_EQ(response.cookies, c.expectedCookies);
        }
    }
    // Leaves the store empty for the tests that follow, which rely on starting without cookies.
    ClearSharedCookies();
}

// Both the one-argument call and an HttpRequest holding only the URL must send the same default
// GET.
TEST(WebRequest, SchemeInCapitalsAndOmittedArguments) {
    CaptureServer server(kOk);
    const Text url = "HTTP://127.0.0.1:" + std::to_string(server.Port()) + "/Api.php";
    EXPECT_EQ(AsString(WebRequest(url)), "ok");
    EXPECT_EQ(AsString(WebRequest(HttpRequest{.url = url}).body), "ok");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const std::string& request : requests) {
        // The path keeps its capital, and Referer repeats the URL exactly as given, "HTTP"
        // included.
        EXPECT_EQ(request, "GET /Api.php HTTP/1.1\r\nHost: " + server.Address() + "\r\n" + kAgentLine +
                               "Accept: */*\r\nReferer: " + url +
                               "\r\nAccept-Language: zh-cn\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\n\r\n");
    }
}

TEST(WebRequest, LargeBodyGoesWithoutExpectContinue) {
    CaptureServer server(kOk);
    // 2 * 1024 * 1024 + 3 = 2097155 bytes, the length expected in the Content-Length line below.
    const Bytes big(2 * 1024 * 1024 + 3, 'z');
    const HttpResponse response = WebRequest(HttpRequest{
        .url = server.Url("/up"), .method = HttpMethod::kPost, .requestCookies = Text(), .bodyBytes = big});
    EXPECT_EQ(AsString(response.body), "ok");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Everything up to and including the first empty line, so header names inside the body cannot
    // match.
    const std::string head = requests[0].substr(0, requests[0].find("\r\n\r\n") + 4);
    EXPECT_EQ(head.find("Expect"), std::string::npos) << head;
    EXPECT_EQ(head.find("Transfer-Encoding"), std::string::npos) << head;
    EXPECT_NE(head.find("Content-Length: 2097155\r\n"), std::string::npos) << head;
    // The request is the head followed by exactly the body bytes, with no chunk framing.
    EXPECT_EQ(requests[0].size(), head.size() + big.size());
}

TEST(WebRequest, BodyArrivingInPiecesIsReturnedWholeAndInOrder) {
    std::string body;
    // Numbers the pieces "0,1,2,…" until at least 100 KiB, so any lost or reordered piece changes
    // the text.
    for (int i = 0; body.size() < 100 * 1024; ++i) body += std::to_string(i) + ",";
    CaptureServer server(HttpAnswer("200 OK", {}, body), CaptureOptions{.pieceSize = 1000, .pieceDelayMs = 1});
    EXPECT_EQ(AsString(WebRequest(HttpRequest{.url = server.Url("/big")}).body), body);
}

TEST(WebRequest, AnswerCutMidBodyGivesWhatArrived) {
    const std::string answer = HttpAnswer("200 OK", {"Set-Cookie: s=1; path=/"}, std::string(1000, 'b'));
    const std::size_t head = answer.find("\r\n\r\n") + 4;
    // The server closes 600 bytes into the 1000-byte body.
    CaptureServer server(answer, CaptureOptions{.cutAfter = head + 600});
    const HttpResponse response = WebRequest(HttpRequest{.url = server.Url("/cut"), .requestCookies = Text()});
    // A cut answer still returns the part that arrived, with its headers and cookie, rather than
    // the failure result.
    EXPECT_EQ(AsString(response.body), std::string(600, 'b'));
    EXPECT_EQ(response.headers, answer.substr(0, head));
    EXPECT_EQ(response.cookies, "s=1");
}

TEST(WebRequest, UnreachableServerGivesEmptyResultAndSpaces) {
    int port = 0;
    {
        // The listener closes when this block ends, so the port refuses connections below.
        CaptureServer closed(kOk);
        port = closed.Port();
    }  // nothing listens there any more
    for (const Form form : kForms) {
        SCOPED_TRACE(FormName(form));
        const HttpResponse response =
            Call(form, {.url = "http://127.0.0.1:" + std::to_string(port) + "/api.php",
                        .method = HttpMethod::kPost,
                        .bodyText = "x"});
        EXPECT_TRUE(response.body.empty());
        EXPECT_EQ(response.headers, Text(5000, ' '));
        EXPECT_EQ(response.cookies, "");
    }
}

TEST(WebRequest, UnusableHostFailsLikeAnUnreachableOne) {
    // A host followed straight by a query, an empty URL, a host containing a space, and a
    // bracketed IPv6 host all give the same failure result.
    for (const char* url : {"http://h.d?x=1", "", "http://h d/", "http://[::1]:80/"}) {
        SCOPED_TRACE(url);
        for (const Form form : kForms) {
            SCOPED_TRACE(FormName(form));
            const HttpResponse response = Call(form, {.url = url});
            EXPECT_TRUE(response.body.empty());
            EXPECT_EQ(response.headers, Text(5000, ' '));
            EXPECT_EQ(response.cookies, "");
        }
    }
}

TEST(WebRequest, HeaderBlockOverTheBufferLeavesSpacesButTheBody) {
    // The status line, the padding line, its CR LF and the final CR LF make `size` bytes.
    auto answerWithBlockOf = [](std::size_t size) {
        const std::string status = "HTTP/1.1 200 OK\r\nSet-Cookie: k=v\r\nContent-Length: 2\r\n";
        const std::string prefix = "X-Pad: ";
        const std::size_t fixed = status.size() + prefix.size() + 2 + 2;
        return status + prefix + std::string(size - fixed, 'p') + "\r\n\r\nok";
    };
    // Sizes just under, at and well over 5000 show where the returned header block gives way to
    // spaces.
    for (std::size_t size : {4999u, 5000u, 12000u}) {
        SCOPED_TRACE(size);
        CaptureServer server(answerWithBlockOf(size));
        const HttpResponse response =
            WebRequest(HttpRequest{.url = server.Url("/h"), .requestCookies = Text()});
        EXPECT_EQ(AsString(response.body), "ok");
        ASSERT_TRUE(response.headers && response.cookies);
        // Below 5000 bytes the block and its cookie come back. From 5000 on both are dropped but
        // the body still arrives.
        if (size < 5000) {
            EXPECT_EQ(response.headers->size(), size);
            EXPECT_EQ(response.cookies, "k=v");
        } else {
            EXPECT_EQ(response.headers, Text(5000, ' '));
            EXPECT_EQ(response.cookies, "");
        }
    }
}

// libcurl refuses a response header block past its own limit (300 KB in all, 100 KB a line):
// the body the routine promises cannot be had, so the call ends as a failed send does.
TEST(WebRequest, HeaderBlockOverTheTransportLimitEndsAsAFailedSend) {
    struct Case {
        const char* name;
        std::size_t lines;
        std::size_t lineSize;
        bool withinLimit;
    };
    for (const Case& c : {Case{"200 KB in lines of 1 KB", 200, 1024, true},
                          Case{"1 MB in lines of 1 KB", 1024, 1024, false},
                          Case{"one line of 150 KB", 1, 150 * 1024, false}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> headers = {"Set-Cookie: big=1"};
        // Each line is "X-Pad: " plus lineSize - 9 'p's and its CR LF, lineSize bytes in all, so
        // 200 lines of 1024 give 200 KiB.
        for (std::size_t i = 0; i < c.lines; ++i) headers.push_back("X-Pad: " + std::string(c.lineSize - 9, 'p'));
        CaptureServer server(HttpAnswer("200 OK", headers, "body"));
        const HttpResponse response = WebRequest(HttpRequest{.url = server.Url("/h"), .requestCookies = Text()});
        // Within the limit the body arrives, though the block is still far over 5000 bytes, so
        // headers and cookies show the failure form.
        EXPECT_EQ(AsString(response.body), c.withinLimit ? "body" : "");
        EXPECT_EQ(response.headers, Text(5000, ' '));
        EXPECT_EQ(response.cookies, "");
    }
}

// Answers a redirect to /hop<n+1> for the first `hops` requests, then "done".
CaptureServer::Responder RedirectChain(int hops, const char* status = "302 Found") {
    // Request numbers start at 0: with hops 2, requests 0 and 1 go to /hop1 and /hop2, and request
    // 2 gets "done".
    return [hops, status](const std::string&, int number) {
        if (number < hops) {
            return HttpAnswer(status, {"Location: /hop" + std::to_string(number + 1)}, "moved");
        }
        return HttpAnswer("200 OK", {"X-Final: yes"}, "done");
    };
}

TEST(WebRequest, RedirectIsFollowedAndPostBecomesGet) {
    CaptureServer server(RedirectChain(1));
    const HttpResponse response =
        WebRequest(HttpRequest{.url = server.Url("/api.php"), .method = HttpMethod::kPost, .bodyText = "a=1"});
    EXPECT_EQ(AsString(response.body), "done");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // After a 302 the POST is re-sent as a GET without its body, so no Content-Length line
    // follows.
    EXPECT_EQ(requests[1].rfind("GET /hop1 HTTP/1.1\r\n", 0), 0u) << requests[1];
    EXPECT_EQ(requests[1].find("Content-Length"), std::string::npos) << requests[1];
    // Only the final answer's header block comes back, not those of the hops.
    EXPECT_EQ(response.headers, "HTTP/1.1 200 OK\r\nX-Final: yes\r\nContent-Length: 4\r\n\r\n");
}

TEST(WebRequest, TemporaryRedirectKeepsMethodAndBody) {
    CaptureServer server(RedirectChain(1, "307 Temporary Redirect"));
    const HttpResponse response =
        WebRequest(HttpRequest{.url = server.Url("/api.php"), .method = HttpMethod::kPost, .bodyText = "a=1"});
    EXPECT_EQ(AsString(response.body), "done");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].rfind("POST /hop1 HTTP/1.1\r\n", 0), 0u) << requests[1];
    // The last three bytes of the second request are the original body.
    EXPECT_EQ(requests[1].substr(requests[1].size() - 3), "a=1");
}

TEST(WebRequest, RedirectLimitIsFifty) {
    {
        CaptureServer server(RedirectChain(50));
        EXPECT_EQ(AsString(WebRequest(HttpRequest{.url = server.Url("/start")}).body), "done");
        // Fifty redirects followed means fifty-one requests in all.
        EXPECT_EQ(server.Requests().size(), 51u);
    }
    {
        CaptureServer server(RedirectChain(51));
        const HttpResponse response = WebRequest(HttpRequest{.url = server.Url("/start")});
        EXPECT_TRUE(response.body.empty());
        // The fifty-first redirect is received but not followed, and the call ends with the
        // failure result.
        EXPECT_EQ(server.Requests().size(), 51u);
        EXPECT_EQ(response.headers, Text(5000, ' '));
        EXPECT_EQ(response.cookies, "");
    }
}

TEST(WebRequest, NoRedirectReturnsTheRedirectItself) {
    for (const Form form : kForms) {
        SCOPED_TRACE(FormName(form));
        CaptureServer server(RedirectChain(1));
        // With noRedirect, the redirect answer itself is the result, its body included.
        const HttpResponse response = Call(form, {.url = server.Url("/a"), .noRedirect = true});
        EXPECT_EQ(AsString(response.body), "moved");
        EXPECT_EQ(server.Requests().size(), 1u);
        ASSERT_TRUE(response.headers);
        EXPECT_EQ(response.headers->rfind("HTTP/1.1 302 Found\r\nLocation: /hop1\r\n", 0), 0u);
    }
}

// The two servers listen on different ports, so the Location points at another origin.
TEST(WebRequest, RedirectToAnotherOriginDropsTheCallersCookieLine) {
    CaptureServer target(kOk);
    CaptureServer origin([&](const std::string&, int) {
        return HttpAnswer("302 Found", {"Location: " + target.Url("/there")}, "");
    });
    const HttpResponse response = WebRequest(HttpRequest{.url = origin.Url("/here"), .requestCookies = "secret=1"});
    EXPECT_EQ(AsString(response.body), "ok");
    ASSERT_EQ(origin.Requests().size(), 1u);
    EXPECT_NE(origin.Requests()[0].find("Cookie: secret=1\r\n"), std::string::npos);
    ASSERT_EQ(target.Requests().size(), 1u);
    // Not even the value of the caller's cookie reaches the other origin.
    EXPECT_EQ(target.Requests()[0].find("secret"), std::string::npos) << target.Requests()[0];
    EXPECT_EQ(target.Requests()[0].rfind("GET /there HTTP/1.1\r\nHost: " + target.Address() + "\r\n", 0), 0u);
}

// A server that keeps its connections open sees one connection for the hops of a request and
// for the requests after it.
TEST(WebRequest, ConnectionStaysOpenForTheNextHopAndRequest) {
    CaptureServer server(RedirectChain(1));
    EXPECT_EQ(AsString(WebRequest(HttpRequest{.url = server.Url("/start")}).body), "done");
    EXPECT_EQ(AsString(WebRequest(HttpRequest{.url = server.Url("/hop1")}).body), "done");
    // Two calls, with a redirect in the first, make three requests, all on the one connection
    // counted below.
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(server.ConnectionCount(), 1);
}

// A header line folded onto the status line has nothing to continue, so the answer fails,
// and it fails alike whatever the transfer before it on the same connections left behind: an
// earlier request's headers, or the hop before it in a redirect chain. (libcurl 7.88 keeps a
// pointer to the headers of a handle's previous transfer after freeing them, and appends such
// a line there.)
TEST(WebRequest, HeaderFoldedOntoTheStatusLineFailsAlikeEveryTime) {
    // The second line starts with spaces, making it a continuation with no header before it.
    const std::string folded = "HTTP/1.1 200 OK\r\n  X-Folded: yes\r\nContent-Length: 2\r\n\r\nok";
    struct Case {
        const char* name;
        CaptureServer::Responder answer;
    };
    const Case cases[] = {
        {"a plain answer", [&](const std::string&, int) { return folded; }},
        {"the second hop", [&](const std::string&, int number) {
             // Even request numbers redirect and odd ones fold, so calls 1, 2 and 3 each meet the
             // folded answer on their second hop.
             return number % 2 == 0 ? HttpAnswer("302 Found", {"Location: /next"}, "moved") : folded;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureServer server(c.answer);
        // Three calls on one server, so each later call follows a transfer on a connection already
        // used.
        for (int call = 1; call <= 3; ++call) {
            SCOPED_TRACE(call);
            const HttpResponse response = WebRequest(HttpRequest{.url = server.Url("/api.php")});
            EXPECT_EQ(response.outcome.end, TransportEnd::kFailed) << TransportEndName(response.outcome.end);
            EXPECT_TRUE(response.body.empty());
            EXPECT_EQ(response.headers, Text(5000, ' '));
        }
    }
}

TEST(WebRequest, HttpUrlGoesThroughTheProxy) {
    const Text url = "http://service.example:8790/api.php";
    for (const Form form : kForms) {
        SCOPED_TRACE(FormName(form));
        CaptureServer proxy(kOk);
        const HttpResponse response =
            Call(form, {.url = url, .method = HttpMethod::kPost, .bodyText = "a=1", .proxy = proxy.Address()});
        EXPECT_EQ(AsString(response.body), "ok");
        ASSERT_EQ(proxy.Requests().size(), 1u);
        // Through the proxy the request line carries the full URL, and Host comes from that URL,
        // not from the proxy.
        EXPECT_EQ(proxy.Requests()[0],
                  "POST http://service.example:8790/api.php HTTP/1.1\r\nHost: service.example:8790\r\n" +
                      kAgentLine + "Accept: */*\r\nReferer: " + url +
                      "\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                      "Content-Length: 3\r\n\r\na=1");
    }
}

TEST(WebRequest, HttpsUrlTunnelsThroughTheProxy) {
    CaptureServer proxy(HttpAnswer("502 Bad Gateway", {}, ""));
    const HttpResponse response =
        WebRequest(HttpRequest{.url = "https://service.example/api.php", .proxy = proxy.Address()});
    EXPECT_TRUE(response.body.empty());
    // At least one request, since only the CONNECT line of the first is checked.
    ASSERT_GE(proxy.Requests().size(), 1u);
    EXPECT_EQ(proxy.Requests()[0].rfind("CONNECT service.example:443 HTTP/1.1\r\n", 0), 0u) << proxy.Requests()[0];
    EXPECT_EQ(response.headers, Text(5000, ' '));
}

TEST(WebRequest, CookieStoreCarriesCookiesBetweenCalls) {
    ClearSharedCookies();
    CaptureServer server([](const std::string&, int number) {
        return HttpAnswer("200 OK", {"Set-Cookie: n" + std::to_string(number) + "=v; path=/"}, "ok");
    });
    // No cookies given, so the store receives n0 and the result lists it.
    EXPECT_EQ(WebRequest(HttpRequest{.url = server.Url("/1")}).cookies, "n0=v");  // sets n0
    // Given cookies: the store is left alone.
    WebRequest(HttpRequest{.url = server.Url("/2"), .requestCookies = Text()});
    WebRequest(HttpRequest{.url = server.Url("/3")});  // sends n0 only
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].find("Cookie"), std::string::npos);
    EXPECT_EQ(requests[1].find("Cookie"), std::string::npos);
    EXPECT_NE(requests[2].find("\r\nCookie: n0=v\r\n"), std::string::npos) << requests[2];
    ClearSharedCookies();
}

// A cookie set on a hop while the caller gives cookies must not reach the store for later calls
// either.
TEST(WebRequest, CookieOfARedirectHopStaysOutOfTheStoreWhenTheCallerGivesCookies) {
    ClearSharedCookies();
    CaptureServer server([](const std::string&, int number) {
        if (number == 0) return HttpAnswer("302 Found", {"Set-Cookie: hop=1; path=/", "Location: /next"}, "");
        return kOk;
    });
    EXPECT_EQ(AsString(WebRequest(HttpRequest{.url = server.Url("/a"), .requestCookies = "mine=1"}).body), "ok");
    WebRequest(HttpRequest{.url = server.Url("/b")});  // reads the store
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The third request reads the store, which stayed empty, so no Cookie line at all is sent.
    EXPECT_EQ(requests[2].find("Cookie"), std::string::npos) << requests[2];
    ClearSharedCookies();
}

}  // namespace
}  // namespace seo
