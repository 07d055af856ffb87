// The request routine against a hostile server: each input is a script of answers (status lines,
// informational blocks, cookies, redirects, framings, early closes) that an in-process server
// plays to one request, hop after hop of a redirect chain, under bounds the input also chooses.
// Whatever it plays, the routine keeps its bounds and its word: the body stays within its limit
// and its reservations, a request kept at home never leaves it, credentials never follow a
// redirect elsewhere, and how the exchange ended agrees with what the server did.
//
// Input: five option bytes, then the answers, separated by "\n@@\n". An answer's first byte says
// what follows it ('h' holds the connection open for the next request, 'r' resets it, anything
// else closes it); in the rest "$H", "$E" and "$L" stand for the home listener's address, the
// other listener's, and the home listener under the name localhost, and "$X" for 4096 bytes.
// No request leaves the two listeners: an input whose redirects could lead anywhere else runs
// with its request kept at home.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/cookie_store.h"
#include "http/hop_target.h"
#include "http/web_request.h"
#include "scripted_http_server.h"

namespace {

using seo::fuzz::Listener;
using seo::fuzz::RoundRecord;
using seo::fuzz::ScriptedAnswer;
using seo::fuzz::ScriptedHttpServer;

constexpr std::string_view kAnswerSeparator = "\n@@\n";
constexpr std::size_t kOptionBytes = 5;
constexpr std::size_t kMostAnswerBytes = std::size_t{1} << 20;
constexpr std::string_view kCredential = "fuzz-credential";
constexpr int kMaxRedirects = 50;  // the routine's own bound

struct Options {
    bool stayHome = false;
    bool noRedirect = false;
    seo::HttpMethod method = seo::HttpMethod::kGet;
    std::size_t maxBody = 0;
    bool reserveHook = false;
    bool cancelFlag = false;
    std::size_t cancelAfter = 0;  // 0: set before the request
    bool sharedCookies = false;
    std::chrono::milliseconds deadline{0};
    const char* path = "/";
};

Options ReadOptions(const std::uint8_t* bytes) {
    static const char* const kPaths[] = {"/", "/api.php?k=1&v=2", "/a/b/c.html", "/dir/"};
    Options o;
    const std::uint8_t flags = bytes[0];
    o.stayHome = flags & 0x01;
    o.noRedirect = flags & 0x02;
    const int method = (flags >> 2) & 3;
    o.method = method == 1 ? seo::HttpMethod::kPost : method == 2 ? seo::HttpMethod::kHead : seo::HttpMethod::kGet;
    if (flags & 0x10) o.maxBody = 1 + std::size_t{bytes[2]} * 64;
    o.reserveHook = flags & 0x20;
    o.cancelFlag = flags & 0x40;
    o.sharedCookies = flags & 0x80;
    // Short, so that inputs that wait for it still leave the fuzzer fast.
    if (bytes[1] != 0) o.deadline = std::chrono::milliseconds(15 + (bytes[1] & 31));
    o.cancelAfter = bytes[3] & 7;
    o.path = kPaths[bytes[4] & 3];
    return o;
}

ScriptedHttpServer& Server() {
    // Never destroyed: its thread serves until the process ends.
    static auto* server = new ScriptedHttpServer();
    return *server;
}

std::string Authority(Listener listener, const char* host = "127.0.0.1") {
    return std::string(host) + ":" + std::to_string(Server().Port(listener));
}

std::string Expand(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size() && out.size() < kMostAnswerBytes; ++i) {
        if (raw[i] != '$' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        switch (raw[i + 1]) {
            case 'H': out += Authority(Listener::kHome); break;
            case 'E': out += Authority(Listener::kOther); break;
            case 'L': out += Authority(Listener::kHome, "localhost"); break;
            case 'X': out.append(4096, 'x'); break;
            default: out += raw[i]; continue;
        }
        ++i;
    }
    return out;
}

std::vector<ScriptedAnswer> ReadAnswers(std::string_view rest) {
    std::vector<ScriptedAnswer> answers;
    for (;;) {
        const void* found = memmem(rest.data(), rest.size(), kAnswerSeparator.data(), kAnswerSeparator.size());
        const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - rest.data())
                                      : rest.size();
        std::string_view piece = rest.substr(0, end);
        ScriptedAnswer answer;
        if (!piece.empty()) {
            answer.after = piece[0] == 'h'   ? ScriptedAnswer::After::kHold
                           : piece[0] == 'r' ? ScriptedAnswer::After::kReset
                                             : ScriptedAnswer::After::kClose;
            piece.remove_prefix(1);
        }
        answer.bytes = Expand(piece);
        answers.push_back(std::move(answer));
        if (!found) return answers;
        rest.remove_prefix(end + kAnswerSeparator.size());
    }
}

[[noreturn]] void Broken(const char* what, const seo::HttpResponse& response) {
    std::fprintf(stderr, "web_request_fuzzer: %s (ended %s, status %d, body %zu bytes)\n", what,
                 std::string(seo::TransportEndName(response.outcome.end)).c_str(), response.outcome.status,
                 response.body.size());
    std::abort();
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != prefix[i]) return false;
    }
    return true;
}

// Whether every redirect the answers hold leads to one of the two listeners. Any other host or
// port may be a real server (a numeric host needs no name lookup): an input that points there
// keeps its request at home, where the routine refuses such a redirect itself.
bool LeadsOnlyToListeners(const std::vector<ScriptedAnswer>& answers) {
    const seo::HopTarget from = seo::TargetOf("http://" + Authority(Listener::kHome) + "/");
    for (const ScriptedAnswer& answer : answers) {
        std::string_view rest = answer.bytes;
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            std::string_view line = rest.substr(0, end);
            rest.remove_prefix(std::min(end + 1, rest.size()));
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
            if (!StartsWithNoCase(line, "location:")) continue;
            line.remove_prefix(9);
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
            const std::optional<seo::HopTarget> next = seo::RedirectTarget(from, std::string(line));
            if (!next) continue;
            const bool ourHost = next->host == "127.0.0.1" || next->host == "localhost";
            const bool ourPort =
                next->port == Server().Port(Listener::kHome) || next->port == Server().Port(Listener::kOther);
            if (!ourHost || !ourPort) return false;
        }
    }
    return true;
}

// The request's header lines, without the request line.
std::vector<std::string_view> HeaderLines(std::string_view head) {
    std::vector<std::string_view> lines;
    std::size_t at = head.find("\r\n");
    while (at != std::string_view::npos && at + 2 < head.size()) {
        const std::size_t end = head.find("\r\n", at + 2);
        if (end == std::string_view::npos || end == at + 2) break;
        lines.push_back(head.substr(at + 2, end - at - 2));
        at = end;
    }
    return lines;
}

std::string_view HostOf(std::string_view head) {
    for (std::string_view line : HeaderLines(head)) {
        if (!StartsWithNoCase(line, "host:")) continue;
        line.remove_prefix(5);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        return line;
    }
    return {};
}

bool CarriesCredentials(std::string_view head) {
    for (const std::string_view line : HeaderLines(head)) {
        if (StartsWithNoCase(line, "cookie:") || StartsWithNoCase(line, "authorization:")) return true;
    }
    return false;
}

// The code of a status line that is strictly "HTTP/1.x NNN" (then a space or nothing), else -1:
// only there is the code beyond dispute.
int StrictStatusOf(std::string_view line) {
    if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." || (line[7] != '0' && line[7] != '1') || line[8] != ' ') {
        return -1;
    }
    int code = 0;
    for (std::size_t i = 9; i < 12; ++i) {
        if (line[i] < '0' || line[i] > '9') return -1;
        code = code * 10 + (line[i] - '0');
    }
    if (line.size() > 12 && line[12] != ' ') return -1;
    return code;
}

bool IsFollowedRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A Location the routine has to follow: a plain path on the same origin, and the block's only
// Location line.
bool HasPlainLocation(std::string_view headers) {
    int count = 0;
    bool plain = false;
    for (const std::string_view line : HeaderLines(headers)) {
        if (!StartsWithNoCase(line, "location:")) continue;
        ++count;
        std::string_view value = line.substr(9);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        plain = value.size() >= 2 && value[0] == '/' && value[1] != '/';
        for (const char c : value) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '-';
            if (!ok) plain = false;
        }
    }
    return count == 1 && plain;
}

struct Reservation {
    std::size_t answer;  // the answer whose body it was made for
    std::size_t bytes;
};

void CheckReservations(const Options& o, const std::vector<Reservation>& reserved, const seo::HttpResponse& r) {
    for (std::size_t i = 0; i < reserved.size(); ++i) {
        if (o.maxBody && reserved[i].bytes > o.maxBody) Broken("a reservation passed the body limit", r);
        if (i == 0) continue;
        if (reserved[i].answer < reserved[i - 1].answer) Broken("a reservation went back to an earlier answer", r);
        if (reserved[i].answer == reserved[i - 1].answer && reserved[i].bytes < reserved[i - 1].bytes) {
            Broken("a body's reservations shrank", r);
        }
    }
    if (!r.body.empty() && o.reserveHook && (reserved.empty() || reserved.back().bytes < r.body.size())) {
        Broken("the body returned was never reserved", r);
    }
}

void CheckShape(const Options& o, const seo::HttpResponse& r) {
    if (!r.headers || !r.cookies) Broken("a request that was set up has no headers or cookies", r);
    const std::string& headers = *r.headers;
    const bool spaces = headers == std::string(5000, ' ');
    const bool block = headers.size() < 5000 && headers.size() >= 4 &&
                       headers.compare(headers.size() - 4, 4, "\r\n\r\n") == 0;
    if (!spaces && !block) Broken("the headers are neither 5000 spaces nor one block", r);
    if (o.maxBody && r.body.size() > o.maxBody) Broken("the body passed its limit", r);
    if (o.method == seo::HttpMethod::kHead && !r.body.empty()) Broken("a HEAD request returned a body", r);
    // Spaces (a failure, or a block too long to hold) carry no cookies.
    if (spaces && !r.cookies->empty()) Broken("cookies came without headers", r);
}

void CheckEnd(const Options& o, const RoundRecord& round, const std::vector<ScriptedAnswer>& answers,
              const seo::HttpResponse& r) {
    using seo::TransportEnd;
    const TransportEnd end = r.outcome.end;
    switch (end) {
        case TransportEnd::kNotSetUp: Broken("a usable request was not set up", r);
        case TransportEnd::kCancelled:
            if (!o.cancelFlag) Broken("cancelled without a cancel flag", r);
            break;
        case TransportEnd::kDeadline:
            if (o.deadline.count() == 0) Broken("past a deadline never given", r);
            break;
        case TransportEnd::kTooLarge:
            if (o.maxBody == 0) Broken("too large without a limit", r);
            if (!r.body.empty()) Broken("a body too large was returned", r);
            break;
        case TransportEnd::kRedirectedElsewhere:
            if (!o.stayHome || o.noRedirect) Broken("a redirect refused that was not to be followed or was allowed", r);
            if (r.outcome.redirectHost.empty()) Broken("a refused redirect names no host", r);
            break;
        case TransportEnd::kTooManyRedirects:
            if (o.noRedirect || round.answersStarted <= kMaxRedirects) Broken("too many redirects too soon", r);
            break;
        case TransportEnd::kUnreachable:
        case TransportEnd::kConnectTimeout:
        case TransportEnd::kSecureChannel:
            // The home listener is always there, and a request kept at home never goes elsewhere.
            if (o.stayHome) Broken("a request kept at home failed to reach it", r);
            break;
        case TransportEnd::kStalled: Broken("stalled within a fuzz run", r);
        case TransportEnd::kCompleted:
        case TransportEnd::kCutOff:
        case TransportEnd::kFailed: break;
    }
    if (end != TransportEnd::kCompleted) return;

    // A whole answer arrived: the last one the server sent, and its status line says its status.
    // (A line "HTTP/" and anything else is read as 200 by the transfer layer, and as what
    // follows its first space, if anything, by the routine; neither is checked.)
    if (round.answersStarted == 0) Broken("completed without an answer", r);
    if (r.outcome.status >= 100 && r.outcome.status < 200) Broken("completed on an informational status", r);
    const std::string& headers = *r.headers;
    if (headers.size() == 5000 && headers == std::string(5000, ' ')) return;
    const std::string_view statusLine(headers.data(), headers.find("\r\n"));
    const std::string& last = answers[round.answersStarted - 1].bytes;
    if (last.find(statusLine) == std::string::npos) Broken("the status line is not the last answer's", r);
    const int strict = StrictStatusOf(statusLine);
    if (strict != -1 && strict != r.outcome.status) Broken("the status is not the status line's", r);
    if (r.body.size() > last.size()) Broken("the body is longer than the answer", r);
    if (!o.noRedirect && IsFollowedRedirect(strict) && HasPlainLocation(headers)) {
        Broken("a redirect home was returned, not followed", r);
    }
}

void CheckRequests(const Options& o, const RoundRecord& round, const seo::HttpResponse& r) {
    const std::string home = Authority(Listener::kHome);
    if (o.stayHome && round.connections[static_cast<int>(Listener::kOther)] != 0) {
        Broken("a request kept at home reached another server", r);
    }
    const char* verb = o.method == seo::HttpMethod::kPost   ? "POST "
                       : o.method == seo::HttpMethod::kHead ? "HEAD "
                                                            : "GET ";
    if (!round.requests.empty() && round.requests[0].head.rfind(std::string(verb) + o.path + " ", 0) != 0) {
        Broken("the first request is not the one asked for", r);
    }
    for (const seo::fuzz::ReceivedRequest& request : round.requests) {
        const bool atHome = request.listener == Listener::kHome && HostOf(request.head) == home;
        if (o.stayHome && !atHome) Broken("a request kept at home went to another origin", r);
        // Only the caller's own credentials are known here; the shared store may hold the
        // server's cookies for any port of the host.
        if (!o.sharedCookies && !atHome && CarriesCredentials(request.head)) {
            Broken("credentials followed a redirect to another origin", r);
        }
        if (!o.sharedCookies && atHome && request.head.find(kCredential) == std::string::npos) {
            Broken("a request at home lost its credentials", r);
        }
    }
}

// What one input did, for reading a finding (WEB_REQUEST_FUZZER_TRACE set).
void Trace(const Options& o, const std::vector<ScriptedAnswer>& answers, const RoundRecord& round,
           const seo::HttpResponse& r) {
    std::fprintf(stderr, "options: stayHome %d noRedirect %d method %d limit %zu hook %d cancel %d after %zu "
                 "sharedCookies %d deadline %lld ms\n", o.stayHome, o.noRedirect, static_cast<int>(o.method),
                 o.maxBody, o.reserveHook, o.cancelFlag, o.cancelAfter, o.sharedCookies,
                 static_cast<long long>(o.deadline.count()));
    std::fprintf(stderr, "answers scripted %zu, started %zu; connections home %d other %d\n", answers.size(),
                 round.answersStarted, round.connections[0], round.connections[1]);
    for (const seo::fuzz::ReceivedRequest& request : round.requests) {
        std::fprintf(stderr, "request at %s: %s\n", request.listener == Listener::kHome ? "home" : "other",
                     request.head.substr(0, request.head.find("\r\n")).c_str());
    }
    std::fprintf(stderr, "ended %s, status %d, body %zu bytes, headers %zu bytes, cookies \"%s\"\n",
                 std::string(seo::TransportEndName(r.outcome.end)).c_str(), r.outcome.status, r.body.size(),
                 r.headers ? r.headers->size() : 0, r.cookies ? r.cookies->c_str() : "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kOptionBytes) return 0;
    Options o = ReadOptions(data);
    const std::vector<ScriptedAnswer> answers =
        ReadAnswers(std::string_view(reinterpret_cast<const char*>(data) + kOptionBytes, size - kOptionBytes));
    bool holds = false;
    for (const ScriptedAnswer& answer : answers) holds = holds || answer.after == ScriptedAnswer::After::kHold;
    if (!LeadsOnlyToListeners(answers)) o.stayHome = true;
    // A held connection ends only by the deadline.
    if (o.deadline.count() == 0 && holds) o.deadline = std::chrono::milliseconds(30);

    std::atomic<bool> cancel{o.cancelFlag && o.cancelAfter == 0};
    ScriptedHttpServer& server = Server();
    if (o.sharedCookies) seo::ClearSharedCookies();
    server.BeginRound(answers, o.cancelFlag ? o.cancelAfter : 0, &cancel);

    std::vector<Reservation> reserved;
    seo::HttpRequest request{.url = "http://" + Authority(Listener::kHome) + o.path,
                             .method = o.method,
                             .bodyText = "text=fuzz",
                             .requestHeaders = "Authorization: Bearer " + std::string(kCredential),
                             .noRedirect = o.noRedirect,
                             .maxBodyBytes = o.maxBody,
                             .deadline = o.deadline,
                             .redirectsStayHome = o.stayHome,
                             .cancel = o.cancelFlag ? &cancel : nullptr};
    if (!o.sharedCookies) request.requestCookies = "fuzzsid=" + std::string(kCredential);
    if (o.reserveHook) {
        request.reserveBody = [&](std::size_t bytes) { reserved.push_back({server.AnswersStarted(), bytes}); };
    }
    const seo::HttpResponse response = seo::WebRequest(request);
    const RoundRecord round = server.EndRound();

    if (std::getenv("WEB_REQUEST_FUZZER_TRACE")) Trace(o, answers, round, response);
    CheckShape(o, response);
    CheckReservations(o, reserved, response);
    CheckEnd(o, round, answers, response);
    CheckRequests(o, round, response);
    return 0;
}
