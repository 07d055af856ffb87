/*
 * Gives each TransportEnd the short name that logs, tests and machine-readable output show, one
 * fixed string per enumerator.
 */
#include "http/request_outcome.h"

namespace seo {

std::string_view TransportEndName(TransportEnd end) {
    switch (end) {
        case TransportEnd::kCompleted: return "completed";
        case TransportEnd::kNotSetUp: return "not-set-up";
        case TransportEnd::kUnreachable: return "unreachable";
        case TransportEnd::kConnectTimeout: return "connect-timeout";
        case TransportEnd::kStalled: return "stalled";
        case TransportEnd::kDeadline: return "deadline";
        case TransportEnd::kCutOff: return "cut-off";
        case TransportEnd::kTooLarge: return "too-large";
        case TransportEnd::kRedirectedElsewhere: return "redirected-elsewhere";
        case TransportEnd::kTooManyRedirects: return "too-many-redirects";
        case TransportEnd::kSecureChannel: return "secure-channel";
        case TransportEnd::kCancelled: return "cancelled";
        case TransportEnd::kFailed: return "failed";
    }
    // A value outside the named enumerators, such as one cast from an integer, leaves the switch
    // without a match and gets the same name as kFailed.
    return "failed";
}

}  // namespace seo
