#pragma once
// One answer of the service read as the flows need it: the rewritten text and report when it
// carries a text, otherwise why it does not.
#include <cstddef>

#include "generation/failure_cause.h"
#include "http/web_request.h"
#include "json/json_document.h"
#include "text/types.h"

namespace seo {

struct ServiceAnswer {
    FailureCause cause = FailureCause::kNone;
    Text text;    // `str`, code page 936, as the answer gives it
    Text report;  // `ck`
    int httpStatus = 0;
    Text serviceMessage;  // the service's own words, when it gave a message instead of a text
    Text answerStart;     // the first characters of an answer that could not be read
    Text redirectHost;    // where a refused redirect pointed
    // Characters of the answer that code page 936 cannot carry, now "?".
    std::size_t unrepresentable = 0;

    bool Ok() const { return cause == FailureCause::kNone; }
};

// An answer that carries a non-empty `str` is read as it always was, whatever its status or
// how its transfer ended. Otherwise, in this order: a refused or cut-off transfer, the service's
// message (`message`, `msg` or `error`, the first that is a non-empty string), an error status,
// an answer that does not parse, and last an answer without a text.
ServiceAnswer ReadServiceAnswer(const HttpResponse& response, JsonDocument& document);

// The cause with its particulars (status, message, address, the answer's first characters),
// code page 936, one line each, CR LF between them.
Text ServiceAnswerDetails(const ServiceAnswer& answer);

// One line for a list of failed files: the short cause and its particular.
Text ServiceAnswerReason(const ServiceAnswer& answer);

// How many characters of an unreadable answer its details show.
inline constexpr std::size_t kAnswerStartCharacters = 200;

}  // namespace seo
