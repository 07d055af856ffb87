/*
 * Reads replies from the service over a raw loopback socket without waiting for the whole reply to
 * be held in memory. ExchangeFirstBytes stops once the head and a given number of body bytes have
 * arrived. ExchangeCounted streams the body to the peer's close, keeping only its byte count and
 * its first and last bytes. Both send the request through Connect and then pull data through
 * ReadMore, which gives up on close, error or a minute without data. Each closes its own socket
 * before returning.
 */
#include "partial_reads.h"

#include "support/test_socket.h"

#include <vector>

namespace seo::service_test {
namespace {

namespace net = seo::test::net;

// A loose watchdog: a reply that stalls for a minute counts as lost.
constexpr int kStallMs = 60000;

// Sends the request in as many pieces as the socket takes and stops early on a send error. A
// failed send is not reported, so the caller only sees it as a missing or short reply.
net::Socket Connect(int port, std::string_view request) {
    const net::Socket socket = net::ConnectToLoopback(port);
    if (socket == net::kNoSocket) return socket;
    std::size_t sent = 0;
    while (sent < request.size()) {
        const long n = net::Send(socket, request.data() + sent, request.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    return socket;
}

// Appends what the next read brings; false once the peer closed or stalled.
bool ReadMore(net::Socket socket, std::string& into) {
    // Large reads: under Wine each call costs far more than its bytes.
    static thread_local std::vector<char> buffer(1u << 20);
    if (!net::WaitReadable(socket, kStallMs)) return false;
    const long n = net::Receive(socket, buffer.data(), buffer.size());
    if (n <= 0) return false;
    into.append(buffer.data(), static_cast<std::size_t>(n));
    return true;
}

}  // namespace

Reply ExchangeFirstBytes(int port, std::string_view request, std::size_t bodyBytes) {
    const net::Socket socket = Connect(port, request);
    if (socket == net::kNoSocket) return {};
    std::string raw;
    for (;;) {
        const std::size_t headEnd = raw.find("\r\n\r\n");
        // Counts only the bytes after the blank line: with bodyBytes 100 and headEnd at 50, the
        // loop ends once raw holds at least 154 bytes. Chunk framing counts toward these bytes,
        // since nothing is unchunked before the check.
        if (headEnd != std::string::npos && raw.size() - headEnd - 4 >= bodyBytes) break;
        if (!ReadMore(socket, raw)) break;
    }
    net::Close(socket);
    return ParseReply(raw);
}

CountedReply ExchangeCounted(int port, std::string_view request, std::size_t keep) {
    CountedReply counted;
    const net::Socket socket = Connect(port, request);
    if (socket == net::kNoSocket) return counted;
    std::string raw;
    std::size_t headEnd = std::string::npos;
    while (headEnd == std::string::npos && ReadMore(socket, raw)) headEnd = raw.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
        // The head is parsed from the head bytes alone, so counted.head carries status and headers
        // but an empty body.
        counted.head = ParseReply(raw.substr(0, headEnd + 4));
        std::string body = raw.substr(headEnd + 4);
        do {
            counted.bodyBytes += body.size();
            // first only grows until it holds keep bytes. last is a sliding window of the most
            // recent keep bytes, trimmed from the front after each read, so with keep 4 and reads
            // "abc" then "def" it ends as "cdef".
            if (counted.first.size() < keep) counted.first += body.substr(0, keep - counted.first.size());
            counted.last += body;
            if (counted.last.size() > keep) counted.last.erase(0, counted.last.size() - keep);
            body.clear();
        } while (ReadMore(socket, body));
    }
    net::Close(socket);
    return counted;
}

}  // namespace seo::service_test
