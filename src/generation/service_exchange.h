#pragma once
// Sends the two requests to the service and reads its answers into a document.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>

#include "http/web_request.h"
#include "json/json_document.h"
#include "text/types.h"

namespace seo {

// The bytes up to the first NUL, a UTF-8 byte-order mark in front left out, converted from
// UTF-8 and parsed into the document. Whatever fails shows up later as empty members; the
// parse's own result is returned for callers that tell why.
bool ReadServiceResponse(const Bytes& responseBytes, JsonDocument& document);

// One rewrite request: the signed form body posted to the endpoint.
Bytes RewriteExchange(const Text& endpoint, const Text& body);

// One file upload: the multipart body posted with its own header text.
Bytes UploadExchange(const Text& endpoint, const Bytes& body);

// The bounds the flows put on every exchange with a service they cannot trust. The requests'
// bytes are the same as without them.
struct ExchangeLimits {
    // Far above any real answer.
    std::size_t maxAnswerBytes = std::size_t{64} << 20;
    std::chrono::milliseconds deadline = DefaultExchangeDeadline();
    static std::chrono::milliseconds DefaultExchangeDeadline();
};

struct ExchangeControl {
    ExchangeLimits limits{};
    // Set when the program ends: the exchange stops at once.
    const std::atomic<bool>* cancel = nullptr;
    // Called before the answer is given more room, with the bytes it will then hold; may wait.
    std::function<void(std::size_t)> reserveAnswer{};
};

// The same two exchanges, bounded, redirects kept within the service's own origin, with how
// each ended.
HttpResponse RewriteRequest(const Text& endpoint, const Text& body, const ExchangeControl& control);
HttpResponse UploadRequest(const Text& endpoint, const Bytes& body, const ExchangeControl& control);

}  // namespace seo
