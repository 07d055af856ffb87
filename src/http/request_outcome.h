#pragma once
// How one request ended, told apart so that a caller can say why it failed. It stands beside
// the routine's outputs, which stay what they always were.
#include <string_view>

#include "text/types.h"

namespace seo {

enum class TransportEnd {
    kCompleted,            // a whole answer arrived, whatever its status
    kNotSetUp,             // the request could not be set up at all
    kUnreachable,          // refused, no such host, no route
    kConnectTimeout,       // no connection within the connect limit
    kStalled,              // the answer stopped coming for the stall limit
    kDeadline,             // the whole exchange outlasted its deadline
    kCutOff,               // the connection ended before the answer was whole
    kTooLarge,             // the answer passed the caller's size limit
    kRedirectedElsewhere,  // a redirect led away from the origin the caller allows
    kTooManyRedirects,
    kSecureChannel,        // TLS could not be set up or the certificate was refused
    kCancelled,            // the caller's cancel flag was set
    kFailed,               // any other transport failure
};

struct RequestOutcome {
    TransportEnd end = TransportEnd::kNotSetUp;
    // The status of the last answer whose headers arrived; 0 when none did.
    int status = 0;
    // Where a refused redirect pointed (kRedirectedElsewhere): its host and port.
    Text redirectHost{};
    // The proxy the last hop went through, without user name or password; empty when it went
    // direct. With kUnreachable it tells a proxy that could not be reached from a service.
    Text proxy{};
    // The status with which that proxy refused to open a tunnel (kUnreachable); 0 otherwise.
    int proxyStatus = 0;

    bool Completed() const { return end == TransportEnd::kCompleted; }
};

// A short English name, for logs, tests and machine-readable output.
std::string_view TransportEndName(TransportEnd end);

}  // namespace seo
