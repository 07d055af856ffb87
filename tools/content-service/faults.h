// Fault modes: ways a broken, failing or untrusted service answers, for the client's tests.
#pragma once

#include "api_answers.h"
#include "json_text.h"
#include "stop_signal.h"

#include <httplib.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace seo::service {

enum class FaultMode {
    None,
    Close,          // headers and half of the body, then the connection closes
    NotJson,        // an HTML error page
    Huge,           // a valid answer of a set, very large size
    EndlessScript,  // script text that never ends when evaluated
    Empty,          // status 200 and no body
    NulByte,        // the answer with a NUL byte inside its JSON text
    NoStr,          // JSON without the `str` member
    ErrorStatus,    // the answer's JSON under status 500
    Hang,           // no answer until the service stops
    Script,         // the answer as a script expression (in parentheses): the same value
    Forbidden,      // 403 with {"error":"forbidden","message":...}
    Quota,          // 429 with {"error":"quota_exceeded","message":...} and Retry-After
    Maintenance,    // 503 with {"error":"maintenance","msg":...}: not "message"
    Trickle,        // the huge answer's length declared, its bytes sent a few a second
    Redirect,       // a redirect status with a Location
    Bom,            // the answer after a UTF-8 byte-order mark
};

std::optional<FaultMode> ParseFaultMode(std::string_view name);
std::string FaultModeHelp();  // a line for each mode, for the usage text

// 301, 302, 303, 307 or 308.
bool IsRedirectStatus(int status);

struct FaultSettings {
    FaultMode mode = FaultMode::None;
    std::size_t every = 1;                   // the fault hits every n-th API request
    std::size_t hugeBytes = 32u << 20;       // body size of the huge and of the trickled answer
    std::size_t trickleBytesPerSecond = 2;
    int retryAfterSeconds = 60;              // of the quota answer
    int redirectStatus = 302;
    std::string redirectTo;                  // the redirect's Location
};

// Puts `answer` into `res`, its JSON written as `escaping` says and distorted as `mode` says.
void SendAnswer(const Answer& answer, FaultMode mode, const FaultSettings& settings, JsonEscaping escaping,
                StopSignal& stop, httplib::Response& res);

}  // namespace seo::service
