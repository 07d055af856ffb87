#pragma once
// Idle libcurl multi handles kept for the next request: each holds the connections its
// transfers left open, so that a request to a server that keeps them open reuses one instead
// of connecting again. Each is used by one request at a time, which keeps connection reuse safe
// from many threads.
//
// Every transfer runs on an easy handle of its own, made for it and added to the request's
// multi handle: libcurl 7.88 keeps a pointer to the headers of an easy handle's previous
// transfer after freeing them, and a header line folded onto the next answer's status line is
// appended there.
#include <curl/curl.h>

#include <cstddef>
#include <memory>

namespace seo {

struct PooledConnectionsDeleter {
    void operator()(CURLM* multi) const;
};
using PooledConnections = std::unique_ptr<CURLM, PooledConnectionsDeleter>;

// A multi handle for one request, with the connections earlier requests left open. Null when
// libcurl cannot give one.
PooledConnections AcquireConnections();

// Closes every idle multi handle with its connections; those in use are not touched. Returns
// how many were closed.
std::size_t ReleaseIdleConnections();

}  // namespace seo
