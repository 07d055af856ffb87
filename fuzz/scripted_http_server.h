#pragma once
// An in-process HTTP server for fuzzing the request routine: two loopback listeners ("home", the
// origin the request names, and "other", where a redirect may point), served by one thread that
// answers each request, over both listeners, with the next answer of the current round's script.
// It reads just enough HTTP to know where a request ends (the blank line, then Content-Length
// bytes). Rounds keep inputs apart: ending one closes every connection and empties the accept
// queues, so nothing of one input reaches the next.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace seo::fuzz {

enum class Listener { kHome, kOther };

struct ScriptedAnswer {
    enum class After {
        kClose,  // an orderly close once the answer is out
        kReset,  // a reset once the answer is out
        kHold,   // the connection stays open and serves the next request sent on it
    };
    std::string bytes;
    After after = After::kClose;
};

struct ReceivedRequest {
    Listener listener = Listener::kHome;
    std::string head;  // request line and header lines, up to and with the blank line
    std::string body;
};

// What one round saw.
struct RoundRecord {
    std::vector<ReceivedRequest> requests;
    int connections[2] = {0, 0};  // accepted (or found queued at the end), by listener
    std::size_t answersStarted = 0;
};

class ScriptedHttpServer {
public:
    ScriptedHttpServer();  // aborts when the listeners cannot be set up
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    int Port(Listener listener) const { return ports_[static_cast<int>(listener)]; }

    // The answers go out in order, one per request; a request beyond them has its connection
    // closed unanswered. Once answer number `cancelAfter` (1-based) has gone out, `*cancel` is
    // set (0: never).
    void BeginRound(std::vector<ScriptedAnswer> answers, std::size_t cancelAfter, std::atomic<bool>* cancel);
    // Closes every connection, accepted or still queued, and returns what the round saw.
    RoundRecord EndRound();

    // How many answers of this round have started to go out; readable from any thread.
    std::size_t AnswersStarted() const { return answersStarted_.load(); }

private:
    struct Connection;
    void Serve();
    void AcceptAll(Listener listener, std::vector<Connection>& connections);
    bool ReadFrom(Connection& connection);
    bool TakeRequests(Connection& connection);
    bool Flush(Connection& connection);
    void CloseRound(std::vector<Connection>& connections);

    int listeners_[2] = {-1, -1};
    int ports_[2] = {0, 0};
    int wake_[2] = {-1, -1};  // a pipe: the round's end, or the server's
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable roundClosed_;
    bool endRequested_ = false;
    bool stopping_ = false;
    bool closed_ = false;
    std::vector<ScriptedAnswer> answers_;
    std::size_t cancelAfter_ = 0;
    std::atomic<bool>* cancel_ = nullptr;
    RoundRecord record_;
    std::atomic<std::size_t> answersStarted_{0};
};

}  // namespace seo::fuzz
