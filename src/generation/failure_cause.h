#pragma once
// Why a pass of a run or a file of a batch failed, and the words the user reads for it. One table
// serves every front end (the two windows and the console program), so a cause reads the same
// wherever it is shown.
#include <string_view>

#include "http/request_outcome.h"
#include "text/types.h"

namespace seo {

enum class FailureCause {
    kNone,
    kUnreachable,          // refused, no such host, no route
    kConnectTimeout,       // no connection in time
    kAnswerTimeout,        // the answer stopped coming, or the exchange outlasted its deadline
    kCutOff,               // the connection ended in the middle of the answer
    kTooLarge,             // the answer passed the size limit
    kRedirectedElsewhere,  // the service sent the request to another address
    kTooManyRedirects,
    kSecureChannel,        // no secure connection could be made
    kNetwork,              // any other transport failure
    kHttpStatus,           // an error status without a message of the service's own
    kServiceMessage,       // the service answered with a message instead of a text
    kNotJson,              // the answer could not be read
    kNoText,               // the answer holds no rewritten text
    kBadPassCount,         // the pass count is not a number of 1 or more
    kOverwritesInput,      // the output would replace one of the batch's own files
    kSaveFailed,           // the output could not be written
    kFileTooLarge,         // the file is larger than the memory budget lets the program hold
    kCancelled,            // the program is ending
};

// The cause a transport ending stands for; kNone for a completed exchange.
FailureCause CauseOfTransport(TransportEnd end);

// A few words, code page 936, short enough for the status line beside a pass number.
Text ShortCauseText(FailureCause cause);

// A sentence saying what happened, code page 936.
Text CauseSentence(FailureCause cause);

// A short English name, for tests and machine-readable output.
std::string_view CauseName(FailureCause cause);

}  // namespace seo
