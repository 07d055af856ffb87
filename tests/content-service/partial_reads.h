// Replies read in part: the first bytes of a body that comes slowly, or a body too large to keep,
// counted as it passes.
#pragma once

#include "raw_http.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace seo::service_test {

// Sends the request and reads until the head and `bodyBytes` bytes of the body have come (or the
// peer closes), then hangs up. The reply's body holds what came of it.
Reply ExchangeFirstBytes(int port, std::string_view request, std::size_t bodyBytes);

struct CountedReply {
    Reply head;                 // status and headers; no body
    std::uint64_t bodyBytes = 0;
    std::string first;          // the body's first `keep` bytes
    std::string last;           // and its last
};

// Sends the request and reads to the peer's close, keeping only the body's ends.
CountedReply ExchangeCounted(int port, std::string_view request, std::size_t keep);

}  // namespace seo::service_test
