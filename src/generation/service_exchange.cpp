#include "generation/service_exchange.h"

#include <string_view>

#include "encoding/code_page.h"
#include "generation/service_protocol.h"
#include "text/text_ops.h"

#ifndef SEO_EXCHANGE_DEADLINE_SECONDS
#define SEO_EXCHANGE_DEADLINE_SECONDS 150
#endif

namespace seo {
namespace {

// Servers that keep their scripts with a byte-order mark send it in front of the answer.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

HttpRequest Bounded(HttpRequest request, const ExchangeControl& control) {
    request.maxBodyBytes = control.limits.maxAnswerBytes;
    request.deadline = control.limits.deadline;
    request.redirectsStayHome = true;
    request.cancel = control.cancel;
    request.reserveBody = control.reserveAnswer;
    return request;
}

HttpRequest RewriteCall(const Text& endpoint, const Text& body) {
    return HttpRequest{.url = endpoint, .method = HttpMethod::kPost, .bodyText = body};
}

HttpRequest UploadCall(const Text& endpoint, const Bytes& body) {
    return HttpRequest{
        .url = endpoint, .method = HttpMethod::kPost, .requestHeaders = UploadHeaderText(), .bodyBytes = body};
}

}  // namespace

std::chrono::milliseconds ExchangeLimits::DefaultExchangeDeadline() {
    return std::chrono::seconds(SEO_EXCHANGE_DEADLINE_SECONDS);
}

bool ReadServiceResponse(const Bytes& responseBytes, JsonDocument& document) {
    const Text whole = BytesToText(responseBytes);
    std::string_view text = whole;
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    return document.Parse(Utf8ToAnsi(Utf8View(text)));
}

Bytes RewriteExchange(const Text& endpoint, const Text& body) { return WebRequest(RewriteCall(endpoint, body)).body; }

Bytes UploadExchange(const Text& endpoint, const Bytes& body) { return WebRequest(UploadCall(endpoint, body)).body; }

HttpResponse RewriteRequest(const Text& endpoint, const Text& body, const ExchangeControl& control) {
    return WebRequest(Bounded(RewriteCall(endpoint, body), control));
}

HttpResponse UploadRequest(const Text& endpoint, const Bytes& body, const ExchangeControl& control) {
    return WebRequest(Bounded(UploadCall(endpoint, body), control));
}

}  // namespace seo
