#pragma once
// The one routine through which the program speaks HTTP: one request, the whole answer.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

#include "http/http_method.h"
#include "http/request_outcome.h"
#include "text/types.h"

namespace seo {

// One request. Every field but `url` may be left out, so a call names only what it gives:
//   WebRequest(HttpRequest{.url = endpoint, .method = HttpMethod::kPost, .bodyText = form})
// The type is named at the call: to the compiler a bare braced list may also read as the
// first arguments of the positional form.
struct HttpRequest {
    Text url;  // the one field without a default, so a call that leaves it out draws a warning
    // GET never sends a body; a value outside the three is GET.
    HttpMethod method = HttpMethod::kGet;
    // Sent when bodyBytes is empty (POST and HEAD).
    Text bodyText{};
    // Absent: the process-wide cookie store is read and written. Given (even empty): the store
    // is left alone, and a non-empty value goes out as a Cookie line.
    std::optional<Text> requestCookies{};
    // Extra header lines separated by CR LF, sent byte for byte in order.
    Text requestHeaders{};
    // True: a redirect answer is returned like any other.
    bool noRedirect = false;
    Bytes bodyBytes{};
    // "host:port" (or a list of "scheme=host:port" entries); empty: direct.
    Text proxy{};

    // Bounds for a caller that cannot trust the server; left at their defaults the routine
    // behaves as it always has.
    // > 0: a body longer than this ends the request as TransportEnd::kTooLarge and is not
    // returned; a declared length above it fails before any body byte is kept.
    std::size_t maxBodyBytes = 0;
    // > 0: the whole exchange, redirects included, ends by then as TransportEnd::kDeadline.
    std::chrono::milliseconds deadline{0};
    // Redirects are followed only within the URL's own origin (scheme, host and port); any
    // other ends the request as TransportEnd::kRedirectedElsewhere.
    bool redirectsStayHome = false;
    // Read while the transfer runs; once it is true the transfer stops (kCancelled). Not owned.
    const std::atomic<bool>* cancel = nullptr;
    // Called on the requesting thread before the body is given more room, with the bytes it
    // will then hold (its declared length, or what it has grown to); it may wait.
    std::function<void(std::size_t)> reserveBody{};
};

// What came back. `headers` and `cookies` are absent only when the request could not be set up
// at all. An empty body with 5000 spaces for headers means the request failed.
struct HttpResponse {
    // The whole response body, whatever its status.
    Bytes body;
    // The final response's raw header block; 5000 spaces when nothing arrived or the block does
    // not fit in 5000 bytes.
    std::optional<Text> headers;
    // The name=value pair of every Set-Cookie line, joined by "; ".
    std::optional<Text> cookies;
    // How the exchange ended: beside the outputs above, which it does not change.
    RequestOutcome outcome{};
};

// Sends one request and returns the whole response. It blocks until the body has ended; it is
// safe from many threads at once; it never throws or prints.
HttpResponse WebRequest(const HttpRequest& request);

// The same routine with positional arguments, named as in HttpRequest and HttpResponse:
// `method` 0 GET, 1 POST, 2 HEAD, anything else GET; `responseCookies` and `responseHeaders`
// receive the response's cookies and headers, and keep the caller's values only when the
// request could not be set up at all. Returns the body.
Bytes WebRequest(const Text& url, int method = 0, const Text& bodyText = Text(),
                 const std::optional<Text>& requestCookies = std::nullopt,
                 Text* responseCookies = nullptr, const Text& requestHeaders = Text(),
                 Text* responseHeaders = nullptr, bool noRedirect = false,
                 const Bytes& bodyBytes = Bytes(), const Text& proxy = Text());

}  // namespace seo
