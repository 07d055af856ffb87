// The command line of content-service.
#pragma once

#include "answer_delay.h"
#include "faults.h"
#include "json_text.h"

#include <cstddef>
#include <string>

namespace seo::service {

struct ServiceOptions {
    int port = 8790;                 // 0 picks a free port
    int tlsPort = -1;                // the same site over TLS; -1: port + 1, or a free one with port 0
    DelayRange delay;                // before each API answer, drawn afresh for each
    JsonEscaping escaping = JsonEscaping::Utf8;  // of the JSON answers
    FaultSettings fault;
    std::string requestLog;          // empty: no log
    std::string holdUntil;           // a file: each API answer waits until it exists; empty: none
    std::size_t threads = 2048;      // most workers at once, one per open connection
    int backlog = 4096;              // connections waiting to be accepted
};

struct ParsedOptions {
    enum class Outcome { Run, Help, Error } outcome = Outcome::Run;
    ServiceOptions options;
    std::string error;
};

ParsedOptions ParseOptions(int argc, const char* const* argv);
std::string Usage();

}  // namespace seo::service
