/*
 * Runs a loopback HTTP server for tests: Start opens the listener and an acceptor thread, and
 * AcceptLoop hands every accepted socket to its own Serve thread. Serve splits the byte stream
 * into requests with ReadRequest, records each under mutex_ and wakes waiters, then answers
 * through the responder as CaptureOptions shape it. Every blocking loop polls stopping_ every
 * kPollMs, so the destructor can set it, join the acceptor, shut sockets down, join the workers
 * and close the descriptors in that order.
 */
#include "support/capture_server.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace seo::test {
namespace {

// This also bounds how long the destructor waits for each blocked loop to notice the stop.
constexpr int kPollMs = 50;  // how often blocked loops look at the stop flag
// Caps a single send so a full socket buffer cannot block past the next stop check.
constexpr std::size_t kMostSentAtOnce = 16 * 1024;

std::string Lower(std::string s) {
    // The cast to unsigned char keeps tolower defined for bytes above 0x7F.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The Content-Length of a request head, 0 when there is none.
std::size_t ContentLength(const std::string& head) {
    // The lowercase copy keeps the original's length, so an offset found in it also indexes head.
    const std::string lower = Lower(head);
    // Requiring the preceding CR LF matches only a header name at the start of a line, never text
    // inside another value.
    const std::size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    // 17 is the length of "\r\ncontent-length:"; strtoull skips the space after the colon and
    // yields 0 for a value that is not a number.
    return static_cast<std::size_t>(std::strtoull(head.c_str() + at + 17, nullptr, 10));
}

}  // namespace

CaptureServer::CaptureServer(std::string answer, CaptureOptions options)
    : responder_([answer = std::move(answer)](const std::string&, int) { return answer; }),
      options_(options) {
    Start();
}

CaptureServer::CaptureServer(Responder responder, CaptureOptions options)
    : responder_(std::move(responder)), options_(options) {
    Start();
}

void CaptureServer::Start() {
    // A backlog of 64 is requested and the chosen port is written into port_; on failure the
    // constructor throws before any thread exists.
    listener_ = net::ListenOnLoopback(64, &port_);
    if (listener_ == net::kNoSocket) throw std::runtime_error("capture server: listen");
    // The acceptor starts last, once listener_ and port_ are set.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

CaptureServer::~CaptureServer() {
    // Set first so every polling loop stops within about kPollMs.
    stopping_ = true;
    // The acceptor is joined before the swap, so no worker can be added after the list is taken.
    acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        // Shutting each socket down makes pending receives in Serve return at once.
        for (net::Socket s : sockets_) net::ShutdownBoth(s);
        workers.swap(workers_);
    }
    for (auto& worker : workers) worker.join();
    // All workers are joined, so sockets_ is read without the lock; sockets already closed by
    // Reset were removed from it.
    for (net::Socket s : sockets_) net::Close(s);
    net::Close(listener_);
}

std::string CaptureServer::Url(const std::string& path) const {
    return "http://" + Address() + path;
}

std::string CaptureServer::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> CaptureServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool CaptureServer::WaitForRequests(std::size_t count, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    // The predicate is checked under the lock and after each wake from Serve, and its value at the
    // end is returned.
    return recorded_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

void CaptureServer::AcceptLoop() {
    while (!stopping_) {
        if (!net::WaitReadable(listener_, kPollMs)) continue;
        const net::Socket s = net::Accept(listener_);
        if (s == net::kNoSocket) continue;
        // Counted before the socket is recorded, so WaitForClientHangUpsOnEveryConnection compares
        // against every accepted connection.
        ++connections_;
        std::lock_guard lock(mutex_);
        sockets_.push_back(s);
        workers_.emplace_back([this, s] { Serve(s); });
    }
}

// buffer persists across calls and keeps bytes of a following request that arrived early. If the
// blank line starts at index 40 and Content-Length is 5, the request is the first 40 + 4 + 5 = 49
// bytes. Returns false on stop, when the peer closes, or on a receive error.
bool CaptureServer::ReadRequest(net::Socket socket, std::string& buffer, std::string& request) {
    char chunk[16384];
    for (;;) {
        const std::size_t headEnd = buffer.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const std::size_t total = headEnd + 4 + ContentLength(buffer.substr(0, headEnd + 2));
            if (buffer.size() >= total) {
                request = buffer.substr(0, total);
                buffer.erase(0, total);
                return true;
            }
        }
        if (stopping_) return false;
        if (!net::WaitReadable(socket, kPollMs)) continue;
        const long n = net::Receive(socket, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

void CaptureServer::Answer(net::Socket socket, const std::string& answer) {
    std::size_t limit = answer.size();
    // cutAfter and holdAfter only ever shorten what is sent.
    if (options_.cutAfter > 0) limit = std::min(limit, options_.cutAfter);
    if (options_.holdAfter > 0) limit = std::min(limit, options_.holdAfter);
    const std::size_t piece = options_.pieceSize > 0 ? options_.pieceSize : limit;
    for (std::size_t sent = 0; sent < limit && !stopping_;) {
        // With a 100-byte answer, piecesFrom 30 and pieceSize 20, the sends are 30, 20, 20, 20 and
        // 10 bytes.
        const std::size_t n = sent < options_.piecesFrom ? std::min(options_.piecesFrom, limit) - sent
                                                         : std::min(piece, limit - sent);
        if (!SendAll(socket, answer.data() + sent, n)) return;
        sent += n;
        // No pause follows the last piece.
        if (options_.pieceDelayMs > 0 && sent < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(options_.pieceDelayMs));
        }
    }
}

bool CaptureServer::SendAll(net::Socket socket, const char* data, std::size_t size) {
    // A client that neither reads nor hangs up must not hold the server's stop: wait for room
    // while looking at the stop flag, and never offer more than there is likely room for.
    while (size > 0) {
        if (stopping_) return false;
        if (!net::WaitWritable(socket, kPollMs)) continue;
        const long written = net::Send(socket, data, std::min(size, kMostSentAtOnce));
        // A send that fails or writes nothing ends the answer.
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void CaptureServer::WaitForHangUp(net::Socket socket) {
    char chunk[4096];
    while (!stopping_) {
        if (!net::WaitReadable(socket, kPollMs)) continue;
        // Bytes read here are dropped; a hang-up is counted only when the server is not itself
        // stopping.
        if (net::Receive(socket, chunk, sizeof chunk) <= 0) {
            if (!stopping_) CountHangUp();
            return;
        }
    }
}

void CaptureServer::CountHangUp() {
    // Incremented under the lock so a waiter cannot miss the notify between its check and its
    // wait.
    std::lock_guard lock(mutex_);
    ++hangUps_;
    hungUp_.notify_all();
}

bool CaptureServer::WaitForClientHangUpsOnEveryConnection(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    // Connections answered normally never add a hang-up, so this returns true only once each
    // accepted connection was left owing an answer.
    return hungUp_.wait_for(lock, limit, [this] { return hangUps_.load() >= connections_.load(); });
}

void CaptureServer::Reset(net::Socket socket) {
    // Closed here, not by the destructor, since only close() sends the reset; the descriptor
    // leaves the list first, under the lock the destructor takes.
    std::lock_guard lock(mutex_);
    sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), socket), sockets_.end());
    net::CloseWithReset(socket);
}

void CaptureServer::Serve(net::Socket socket) {
    std::string buffer;
    std::string request;
    bool owed = false;  // a request is waiting for an answer that will not come
    while (ReadRequest(socket, buffer, request)) {
        int number = 0;
        {
            std::lock_guard lock(mutex_);
            // Taken under the same lock as the push, so numbers are unique and follow arrival
            // order across connections.
            number = static_cast<int>(requests_.size());
            requests_.push_back(request);
            recorded_.notify_all();
        }
        // A silent server keeps reading and records later requests on the same connection without
        // answering.
        if (options_.silent) {
            owed = true;
            continue;
        }
        Answer(socket, responder_(request, number));
        if (options_.holdAfter > 0) {
            // A held connection counts its own hang-up, so owed stays false and it is not counted
            // twice.
            WaitForHangUp(socket);
            break;
        }
        // Reset removes and closes the socket, so the shutdown at the end is skipped.
        if (options_.cutAfter > 0 && options_.resetAtCut) return Reset(socket);
        if (options_.cutAfter > 0 || options_.closeAfterAnswer) break;
    }
    // ReadRequest returned because the client closed or failed while a silent answer was still
    // owed.
    if (owed && !stopping_) CountHangUp();
    // Only shut down here: the descriptor is closed by the destructor, so its number cannot be
    // reused while the destructor still shuts sockets down.
    net::ShutdownBoth(socket);
}

std::string HttpAnswer(const std::string& status, const std::vector<std::string>& headers,
                       const std::string& body) {
    std::string answer = "HTTP/1.1 " + status + "\r\n";
    // Set when the caller already frames the body by Content-Length or Transfer-Encoding, in any
    // letter case.
    bool framed = false;
    for (const std::string& line : headers) {
        const std::string lower = Lower(line);
        if (lower.rfind("content-length:", 0) == 0 || lower.rfind("transfer-encoding:", 0) == 0) {
            framed = true;
        }
        answer += line + "\r\n";
    }
    // For status "200 OK", no headers and body "abc" the result is HTTP/1.1 200 OK, then
    // Content-Length: 3, a blank line and abc, each line ending in CR LF.
    if (!framed) answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return answer + "\r\n" + body;
}

}  // namespace seo::test
