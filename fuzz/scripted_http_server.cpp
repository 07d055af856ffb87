/*
 * Serves scripted HTTP answers on a background thread. Serve polls a wake pipe, both listeners and
 * every open connection. ReadFrom, TakeRequests and Flush carry each request from bytes in to
 * answer out and decide when the connection closes. The script, the record, the cancel flag and
 * the round flags are shared with caller threads under mutex_, while answersStarted_ is atomic so
 * it can be read without the lock. BeginRound, then client traffic, then EndRound, which blocks
 * until Serve's CloseRound has emptied everything.
 */
#include "scripted_http_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "support/test_socket.h"

namespace seo::fuzz {
namespace {

namespace net = seo::test::net;

// Far beyond any request the routine sends; past it the peer is not speaking HTTP to us.
constexpr std::size_t kMostRequestBytes = std::size_t{1} << 20;

void Fail(const char* what) {
    std::perror(what);
    std::abort();
}

// The listeners must not block, so AcceptAll's loop ends once the queue is empty.
void MakeNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) Fail("fcntl");
}

// ASCII only, whatever the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// `name` must already be lower case; a name that would run past the head's end never matches.
bool StartsWithName(const std::string& head, std::size_t at, std::string_view name) {
    if (head.size() - at < name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (Lower(head[at + i]) != name[i]) return false;
    }
    return true;
}

// The request's declared body length; 0 when it declares none (or none that makes sense).
std::size_t ContentLengthOf(const std::string& head) {
    constexpr std::string_view kName = "content-length:";
    for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
        if (!StartsWithName(head, at + 2, kName)) continue;
        std::size_t length = 0;
        std::size_t i = at + 2 + kName.size();
        while (i < head.size() && head[i] == ' ') ++i;
        for (; i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i) {
            length = length * 10 + static_cast<std::size_t>(head[i] - '0');
            // Checked after each digit, so the sum never overflows; a length above 1 MiB reads as
            // 0 and the body as empty.
            if (length > kMostRequestBytes) return 0;
        }
        return length;
    }
    return 0;
}

}  // namespace

// Owned by the serving thread alone, so its fields need no lock.
struct ScriptedHttpServer::Connection {
    int fd = -1;
    Listener listener = Listener::kHome;
    std::string in;
    std::string out;
    std::size_t sent = 0;
    bool answering = false;  // an answer is on its way; the next request waits for it
    ScriptedAnswer::After after = ScriptedAnswer::After::kClose;
    // 1-based, matched against cancelAfter_ once the answer is out.
    std::size_t answerNumber = 0;
    // A dead connection is closed and dropped at the end of the turn, with a reset when `reset` is
    // set.
    bool dead = false;
    bool reset = false;
};

ScriptedHttpServer::ScriptedHttpServer() {
    for (int i = 0; i < 2; ++i) {
        listeners_[i] = net::ListenOnLoopback(64, &ports_[i]);
        if (listeners_[i] == net::kNoSocket) Fail("listen");
        MakeNonBlocking(listeners_[i]);
    }
    // Non-blocking, so the draining read stops at empty and the wake writes never block.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) Fail("pipe2");
    thread_ = std::thread([this] { Serve(); });
}

// stopping_ is set under the lock before the wake byte, so Serve sees it. The join comes before
// the descriptors are closed because the thread still polls them.
ScriptedHttpServer::~ScriptedHttpServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    const char byte = 's';
    (void)!::write(wake_[1], &byte, 1);
    thread_.join();
    for (const int fd : {listeners_[0], listeners_[1], wake_[0], wake_[1]}) ::close(fd);
}

// Replaces the script and clears the record under the lock, so the serving thread sees the whole
// round at once. `cancel` must stay valid until EndRound clears it.
void ScriptedHttpServer::BeginRound(std::vector<ScriptedAnswer> answers, std::size_t cancelAfter,
                                    std::atomic<bool>* cancel) {
    std::lock_guard lock(mutex_);
    answers_ = std::move(answers);
    cancelAfter_ = cancelAfter;
    cancel_ = cancel;
    record_ = RoundRecord();
    answersStarted_ = 0;
}

// closed_ is reset before waking Serve, so the wait cannot return on the previous round's true.
// Nulling cancel_ keeps later flushes from storing through it.
RoundRecord ScriptedHttpServer::EndRound() {
    std::unique_lock lock(mutex_);
    endRequested_ = true;
    closed_ = false;
    const char byte = 'e';
    if (::write(wake_[1], &byte, 1) != 1) Fail("write");
    roundClosed_.wait(lock, [this] { return closed_; });
    RoundRecord record = std::move(record_);
    record_ = RoundRecord();
    answers_.clear();
    cancel_ = nullptr;
    return record;
}

void ScriptedHttpServer::Serve() {
    std::vector<Connection> connections;
    std::vector<pollfd> polled;
    for (;;) {
        // Index 0 is the pipe, 1 and 2 the listeners, and 3 onward the connections in vector
        // order. POLLOUT is asked for only while an answer has bytes left.
        polled.assign({{wake_[0], POLLIN, 0}, {listeners_[0], POLLIN, 0}, {listeners_[1], POLLIN, 0}});
        for (const Connection& c : connections) {
            short events = POLLIN;
            if (c.answering && c.sent < c.out.size()) events |= POLLOUT;
            polled.push_back({c.fd, events, 0});
        }
        if (::poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) continue;
            Fail("poll");
        }
        // Draining every wake byte lets the next poll block again. Stopping is checked before a
        // round's end.
        if (polled[0].revents != 0) {
            char drained[16];
            while (::read(wake_[0], drained, sizeof drained) > 0) {
            }
            std::lock_guard lock(mutex_);
            if (stopping_) {
                for (Connection& c : connections) ::close(c.fd);
                return;
            }
            if (endRequested_) {
                CloseRound(connections);
                // CloseRound emptied `connections`, so this turn's poll entries no longer match
                // any connection.
                continue;
            }
        }
        if (polled[1].revents != 0) AcceptAll(Listener::kHome, connections);
        if (polled[2].revents != 0) AcceptAll(Listener::kOther, connections);
        // Only the connections polled above; those just accepted wait for the next turn.
        for (std::size_t i = 3; i < polled.size(); ++i) {
            // Accepted connections are appended after the polled ones, so index i-3 still names
            // the polled connection.
            Connection& c = connections[i - 3];
            if (polled[i].revents & POLLOUT) {
                if (!Flush(c)) c.dead = true;
            }
            if (!c.dead && (polled[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                if (!ReadFrom(c) || !TakeRequests(c)) c.dead = true;
            }
        }
        // Closing waits until every entry is handled, so the indices stay aligned during the loop.
        std::erase_if(connections, [](const Connection& c) {
            if (!c.dead) return false;
            if (c.reset) {
                net::CloseWithReset(c.fd);
            } else {
                ::close(c.fd);
            }
            return true;
        });
    }
}

void ScriptedHttpServer::AcceptAll(Listener listener, std::vector<Connection>& connections) {
    for (;;) {
        const int fd =
            ::accept4(listeners_[static_cast<int>(listener)], nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        {
            std::lock_guard lock(mutex_);
            ++record_.connections[static_cast<int>(listener)];
        }
        Connection c;
        c.fd = fd;
        c.listener = listener;
        connections.push_back(std::move(c));
    }
}

bool ScriptedHttpServer::ReadFrom(Connection& c) {
    char buffer[16384];
    for (;;) {
        const long got = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (got == 0) return false;  // the client is done with it
        // EAGAIN means everything available was read and the connection lives on; any other error
        // kills it.
        if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
        c.in.append(buffer, static_cast<std::size_t>(got));
        // A TLS hello, or anything else that is no request line, gets no answer.
        if (c.in[0] < 'A' || c.in[0] > 'Z') return false;
        if (c.in.size() > kMostRequestBytes) return false;
    }
}

// Takes at most one request while no answer is pending. Pipelined requests wait in `in` until
// Flush ends the answer. For "…Content-Length: 3\r\n\r\nabcGET…", the body is "abc" and the rest
// stays queued.
bool ScriptedHttpServer::TakeRequests(Connection& c) {
    while (!c.answering) {
        const std::size_t headEnd = c.in.find("\r\n\r\n");
        if (headEnd == std::string::npos) return true;
        std::string head = c.in.substr(0, headEnd + 4);
        const std::size_t bodySize = ContentLengthOf(head);
        if (c.in.size() < head.size() + bodySize) return true;
        ReceivedRequest request{c.listener, std::move(head), c.in.substr(headEnd + 4, bodySize)};
        c.in.erase(0, headEnd + 4 + bodySize);
        {
            std::lock_guard lock(mutex_);
            // Recorded before the script is checked, so an unanswered request still shows in the
            // record.
            record_.requests.push_back(std::move(request));
            // The number is read and advanced under one lock, so answers go out once each, in
            // arrival order, across all connections.
            const std::size_t number = answersStarted_.load();
            if (number >= answers_.size()) return false;  // the script is out of answers
            c.out = answers_[number].bytes;
            c.after = answers_[number].after;
            c.answerNumber = number + 1;
            answersStarted_ = number + 1;
        }
        c.sent = 0;
        c.answering = true;
        // A partial send returns true, and POLLOUT finishes the answer later.
        if (!Flush(c)) return false;
    }
    return true;
}

bool ScriptedHttpServer::Flush(Connection& c) {
    while (c.sent < c.out.size()) {
        // MSG_NOSIGNAL keeps a peer that has gone from raising SIGPIPE; the send fails instead.
        const long sent = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (sent < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
        c.sent += static_cast<std::size_t>(sent);
    }
    {
        std::lock_guard lock(mutex_);
        // Read under the lock because EndRound nulls cancel_.
        if (cancel_ && c.answerNumber == cancelAfter_) cancel_->store(true);
    }
    c.answering = false;
    c.out.clear();
    switch (c.after) {
        case ScriptedAnswer::After::kClose:
            return false;
        case ScriptedAnswer::After::kReset:
            c.reset = true;
            return false;
        case ScriptedAnswer::After::kHold:
            return TakeRequests(c);  // a request may already be waiting behind this one
    }
    return false;
}

// Runs on the serving thread. The listener is non-blocking, so each accept loop stops at -1 once
// its queue is empty.
void ScriptedHttpServer::CloseRound(std::vector<Connection>& connections) {
    // The mutex is held. Connections the client made but this thread has not accepted yet are
    // counted too: they reached the listener.
    for (int i = 0; i < 2; ++i) {
        for (;;) {
            const int fd = ::accept4(listeners_[i], nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) break;
            ++record_.connections[i];
            ::close(fd);
        }
    }
    for (Connection& c : connections) ::close(c.fd);
    connections.clear();
    // Copies the count into the record before notify_all releases EndRound.
    record_.answersStarted = answersStarted_.load();
    endRequested_ = false;
    closed_ = true;
    roundClosed_.notify_all();
}

}  // namespace seo::fuzz
