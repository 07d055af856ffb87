// How a request ends, and the bounds a caller facing an untrusted server sets: a size limit on
// the answer, a deadline for the whole exchange, redirects that stay at home, and a cancel flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http/web_request.h"
#include "support/capture_server.h"

namespace seo {
namespace {

using test::CaptureOptions;
using test::CaptureServer;
using test::HttpAnswer;

// Copies the received bytes into a string so they compare directly with expected text.
std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Builds a whole 200 answer in chunked transfer coding, cutting the body into pieces of at most
// piece bytes; a 10-byte body with piece 4 gives chunks of 4, 4 and 2 bytes, each preceded by its
// size line.
std::string Chunked(const std::string& body, std::size_t piece) {
    std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const std::string part = body.substr(at, piece);
        char size[32];
        // The chunk size goes out in hex as the coding requires, so a 4096-byte piece is announced
        // as "1000".
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        out += size + part + "\r\n";
    }
    // The zero-size chunk and the empty line after it end the body; without them the client would
    // see the answer as cut off.
    return out + "0\r\n\r\n";
}

// Reads the port of a server that is destroyed when this returns, so the refused-connection test
// gets a port it expects no listener on.
int ClosedPort() {
    CaptureServer closed("");
    return closed.Port();
}  // nothing listens there any more

// What arrives tells how the exchange ended; the outputs stay what they always were.
TEST(RequestOutcome, EachEndingIsToldApart) {
    // Each row pairs a scripted answer and server options with the expected end, status and
    // received body.
    struct Case {
        const char* name;
        std::string answer;
        CaptureOptions options;
        TransportEnd end;
        int status;
        std::string body;
    };
    const std::string whole = HttpAnswer("200 OK", {}, std::string(1000, 'b'));
    // Offset just past the blank line that closes the header block, so cutAfter = head + 600 stops
    // the server after exactly 600 of the 1000 body bytes.
    const std::size_t head = whole.find("\r\n\r\n") + 4;
    // Rows cut at 5 bytes or at head - 2 end before a full header block, so no status is reported
    // and the body is empty; cuts after head keep the body bytes that did arrive, 600 or 10.
    const Case cases[] = {
        {"a whole answer", HttpAnswer("200 OK", {}, "ok"), {}, TransportEnd::kCompleted, 200, "ok"},
        {"an error status is a whole answer", HttpAnswer("403 Forbidden", {}, "{}"), {}, TransportEnd::kCompleted,
         403, "{}"},
        {"cut mid-body", whole, {.cutAfter = head + 600}, TransportEnd::kCutOff, 200, std::string(600, 'b')},
        {"reset mid-body", whole, {.cutAfter = head + 10, .resetAtCut = true}, TransportEnd::kCutOff, 200,
         std::string(10, 'b')},
        {"closed before any answer", whole, {.cutAfter = 5}, TransportEnd::kCutOff, 0, ""},
        {"closed inside the header block", whole, {.cutAfter = head - 2}, TransportEnd::kCutOff, 0, ""},
        // Without a declared length the transfer layer takes the close for the answer's end.
        {"closed inside a header block of no length", "HTTP/1.1 200 OK\r\nX-Note: cut\r\n",
         {.closeAfterAnswer = true}, TransportEnd::kCutOff, 0, ""},
        {"closed after an informational block", "HTTP/1.1 100 Continue\r\n\r\n", {.closeAfterAnswer = true},
         TransportEnd::kCutOff, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server per row, so one row's cut or reset cannot affect the next.
        CaptureServer server(c.answer, c.options);
        const HttpResponse response =
            WebRequest(HttpRequest{.url = server.Url("/api.php"), .method = HttpMethod::kPost, .bodyText = "x"});
        // Streaming TransportEndName makes a failure print the end by name rather than as a
        // number.
        EXPECT_EQ(response.outcome.end, c.end) << TransportEndName(response.outcome.end);
        EXPECT_EQ(response.outcome.status, c.status);
        EXPECT_EQ(AsString(response.body), c.body);
    }
}

// Connecting to the dead port must end as unreachable with no status, and the headers hold the
// same 5000 spaces that FinishResponseHeaders returns when there is no header text.
TEST(RequestOutcome, RefusedConnectionIsUnreachable) {
    const HttpResponse response =
        WebRequest(HttpRequest{.url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/api.php"});
    EXPECT_EQ(response.outcome.end, TransportEnd::kUnreachable) << TransportEndName(response.outcome.end);
    EXPECT_EQ(response.outcome.status, 0);
    EXPECT_EQ(response.headers, Text(5000, ' '));
}

// A body exactly at maxBodyBytes completes, a larger one fails as kTooLarge with nothing kept, and
// a limit of 0 sets no limit.
TEST(RequestBounds, AnswerPastTheLimitFailsAndIsNotKept) {
    struct Case {
        const char* name;
        std::string answer;
        std::size_t limit;
        TransportEnd end;
        std::size_t bodySize;
    };
    // 300 KiB, 307200 bytes, above both the 1024-byte and the 102400-byte limits used below.
    const std::string big(300 * 1024, 'x');
    const Case cases[] = {
        {"declared length over the limit", HttpAnswer("200 OK", {}, big), 1024, TransportEnd::kTooLarge, 0},
        {"chunked answer growing past the limit", Chunked(big, 4096), 100 * 1024, TransportEnd::kTooLarge, 0},
        {"declared length exactly at the limit", HttpAnswer("200 OK", {}, big), big.size(), TransportEnd::kCompleted,
         big.size()},
        {"chunked answer exactly at the limit", Chunked(big, 4096), big.size(), TransportEnd::kCompleted, big.size()},
        {"no limit", Chunked(big, 4096), 0, TransportEnd::kCompleted, big.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureServer server(c.answer);
        // reserveBody reports every reservation the transfer asks for; only the largest seen is
        // kept.
        std::size_t mostReserved = 0;
        const HttpResponse response = WebRequest(HttpRequest{
            .url = server.Url("/api.php"),
            .maxBodyBytes = c.limit,
            .reserveBody = [&](std::size_t bytes) { mostReserved = std::max(mostReserved, bytes); }});
        EXPECT_EQ(response.outcome.end, c.end) << TransportEndName(response.outcome.end);
        EXPECT_EQ(response.body.size(), c.bodySize);
        // A reservation never passes the limit, even when the declared length does: with 307200
        // bytes declared and a 1024 limit, nothing above 1024 is reserved.
        if (c.limit > 0) {
            EXPECT_LE(mostReserved, c.limit);
        }
        // A refused answer also leaves the headers as the 5000-space text.
        if (c.end == TransportEnd::kTooLarge) {
            EXPECT_EQ(response.headers, Text(5000, ' '));
        } else {
            // A completed answer had room reserved for its whole body, in advance or along the
            // way.
            EXPECT_GE(mostReserved, c.bodySize);
        }
    }
}

// With a declared length the whole body is reserved in one call of its size; a chunked body of
// unknown size grows its reservation in a few rising steps.
TEST(RequestBounds, DeclaredLengthIsReservedAtOnceAndAGrowingBodyInSteps) {
    const std::string body(200 * 1024, 'y');
    {
        // With pieceSize set to 1000, the reservations must still be the single value 204800,
        // taken from the declared length.
        CaptureServer server(HttpAnswer("200 OK", {}, body), CaptureOptions{.pieceSize = 1000});
        std::vector<std::size_t> reserved;
        const HttpResponse response = WebRequest(HttpRequest{
            .url = server.Url("/"), .reserveBody = [&](std::size_t bytes) { reserved.push_back(bytes); }});
        EXPECT_EQ(AsString(response.body), body);
        EXPECT_EQ(reserved, std::vector<std::size_t>{body.size()});
    }
    {
        // 1000-byte chunks make 205 chunks for 204800 bytes; the reservations must rise, end at or
        // above the body size, and number fewer than 10.
        CaptureServer server(Chunked(body, 1000));
        std::vector<std::size_t> reserved;
        const HttpResponse response = WebRequest(HttpRequest{
            .url = server.Url("/"), .reserveBody = [&](std::size_t bytes) { reserved.push_back(bytes); }});
        EXPECT_EQ(AsString(response.body), body);
        ASSERT_FALSE(reserved.empty());
        EXPECT_TRUE(std::is_sorted(reserved.begin(), reserved.end()));
        EXPECT_GE(reserved.back(), body.size());
        // Steps, not one call a piece.
        EXPECT_LT(reserved.size(), 10u);
    }
}

// The 300 ms deadline covers the whole exchange: a silent server gives no status, while a stall
// after the headers still times out but reports the 200 already read.
TEST(RequestBounds, SilentOrTrickledAnswerEndsByTheDeadline) {
    struct Case {
        const char* name;
        CaptureOptions options;
        int status;
    };
    const Case cases[] = {
        {"silent server", {.silent = true}, 0},
        {"answer held after its headers", {.holdAfter = 60}, 200},
    };
    const std::string answer = HttpAnswer("200 OK", {}, std::string(100000, 'z'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureServer server(answer, c.options);
        const HttpResponse response = WebRequest(HttpRequest{.url = server.Url("/api.php"),
                                                             .method = HttpMethod::kPost,
                                                             .bodyText = "x",
                                                             .deadline = std::chrono::milliseconds(300)});
        EXPECT_EQ(response.outcome.end, TransportEnd::kDeadline) << TransportEndName(response.outcome.end);
        EXPECT_EQ(response.outcome.status, c.status);
    }
}

// The canceller thread raises the flag only after the server has seen the request, so the flag
// changes while the transfer is waiting on a silent server rather than before it starts.
TEST(RequestBounds, CancelFlagStopsAWaitingTransfer) {
    CaptureServer server("", CaptureOptions{.silent = true});
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        server.WaitForRequests(1);
        cancel = true;
    });
    // The flag is passed by address and read during the transfer, so it must outlive the call.
    const HttpResponse response = WebRequest(HttpRequest{.url = server.Url("/api.php"), .cancel = &cancel});
    // Joined before the checks, so the thread has finished with cancel and server.
    canceller.join();
    EXPECT_EQ(response.outcome.end, TransportEnd::kCancelled) << TransportEndName(response.outcome.end);
    EXPECT_TRUE(response.body.empty());
}

// A redirect that leaves the service's origin would re-send the signed article elsewhere.
TEST(RequestBounds, RedirectsThatLeaveTheOriginAreRefused) {
    // Target of every refused redirect; it must end having received no request at all.
    CaptureServer elsewhere(HttpAnswer("200 OK", {}, "internal page"));
    const std::string port = std::to_string(elsewhere.Port());
    struct Case {
        const char* status;
        std::string location;
        std::string refusedHost;
    };
    // Each Location differs from the service in port, host name, address or scheme; refusedHost is
    // host and port as written in Location, so localhost stays localhost and is not resolved.
    const Case cases[] = {
        {"302 Found", elsewhere.Url("/admin"), "127.0.0.1:" + port},
        {"307 Temporary Redirect", elsewhere.Url("/admin"), "127.0.0.1:" + port},
        {"308 Permanent Redirect", elsewhere.Url("/admin"), "127.0.0.1:" + port},
        {"307 Temporary Redirect", "http://localhost:" + port + "/admin", "localhost:" + port},
        {"308 Permanent Redirect", "http://127.0.0.2:" + port + "/admin", "127.0.0.2:" + port},
        {"302 Found", "https://127.0.0.1:" + port + "/admin", "127.0.0.1:" + port},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " to " + c.location);
        // The service answers every request with the same redirect and an empty body.
        CaptureServer service(HttpAnswer(c.status, {"Location: " + c.location}, ""));
        // With redirectsStayHome set, a redirect off the origin ends the exchange as
        // kRedirectedElsewhere instead of being followed.
        const HttpResponse response = WebRequest(HttpRequest{.url = service.Url("/api.php"),
                                                             .method = HttpMethod::kPost,
                                                             .bodyText = "str=secret",
                                                             .redirectsStayHome = true});
        EXPECT_EQ(response.outcome.end, TransportEnd::kRedirectedElsewhere)
            << TransportEndName(response.outcome.end);
        EXPECT_EQ(response.outcome.redirectHost, c.refusedHost);
        EXPECT_TRUE(response.body.empty());
        // Only the first POST reaches the service: the refusal ends the exchange with no retry.
        EXPECT_EQ(service.Requests().size(), 1u);
    }
    EXPECT_TRUE(elsewhere.Requests().empty());
}

TEST(RequestBounds, RedirectsWithinTheOriginAreFollowed) {
    // Only a POST to /api.php is redirected, to a relative path that resolves on the same origin;
    // every other request gets 200.
    CaptureServer service([](const std::string& request, int) {
        if (request.rfind("POST /api.php ", 0) == 0) return HttpAnswer("307 Temporary Redirect", {"Location: /v2/api.php"}, "");
        return HttpAnswer("200 OK", {}, "moved here");
    });
    const HttpResponse response = WebRequest(HttpRequest{.url = service.Url("/api.php"),
                                                         .method = HttpMethod::kPost,
                                                         .bodyText = "a=1",
                                                         .redirectsStayHome = true});
    EXPECT_EQ(response.outcome.end, TransportEnd::kCompleted);
    EXPECT_EQ(AsString(response.body), "moved here");
    ASSERT_EQ(service.Requests().size(), 2u);
    // The followed request is still a POST to the new path, as a 307 keeps the method.
    EXPECT_EQ(service.Requests()[1].rfind("POST /v2/api.php HTTP/1.1\r\n", 0), 0u);
}

// Location /again points back at the requested URL and every answer is 302, so following stops on
// the redirect count and reports the last 302 as the status.
TEST(RequestOutcome, RedirectLoopIsToldApart) {
    CaptureServer service(HttpAnswer("302 Found", {"Location: /again"}, ""));
    const HttpResponse response = WebRequest(HttpRequest{.url = service.Url("/again")});
    EXPECT_EQ(response.outcome.end, TransportEnd::kTooManyRedirects);
    EXPECT_EQ(response.outcome.status, 302);
}

}  // namespace
}  // namespace seo
