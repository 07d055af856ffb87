#include "http/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "http/cookie_store.h"
#include "http/connection_pool.h"
#include "http/hop_target.h"
#include "http/request_text.h"
#include "http/response_headers.h"
#include "text/fatal_error.h"
#include "text/text_ops.h"

namespace seo {
namespace {

constexpr int kMaxRedirects = 50;
constexpr long kConnectTimeoutSeconds = 60;
constexpr long kStallSeconds = 30;  // no byte received for this long ends the transfer

using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;
using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

using Clock = std::chrono::steady_clock;

// What one transfer (one hop of a redirect chain) delivered.
struct Transfer {
    CURL* easy = nullptr;
    bool headOnly = false;
    Bytes body;
    Text block;               // the header block being received, CR LF line ends
    bool inBlock = false;
    bool finalBlock = false;  // a complete non-informational block has arrived
    int status = 0;
    std::size_t failedAllocation = 0;
    bool outOfMemory = false;
    // The caller's bounds, shared by every hop.
    std::size_t maxBody = 0;
    std::optional<Clock::time_point> deadline;
    const std::atomic<bool>* cancel = nullptr;
    const std::function<void(std::size_t)>* reserve = nullptr;
    bool tooLarge = false;
    bool pastDeadline = false;
    bool cancelled = false;
};

int StatusOf(std::string_view statusLine) {
    const std::size_t space = statusLine.find(' ');
    if (space == std::string_view::npos) return 0;
    return ToInteger(Text(statusLine.substr(space + 1)));
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->finalBlock) return n;  // trailers after a chunked body belong to no block
    try {
        std::string_view line(data, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (!t->inBlock) {
            // A new block starts with its status line: earlier (informational) blocks are dropped.
            t->block.clear();
            t->inBlock = true;
            t->status = StatusOf(line);
        }
        t->block.append(line);
        t->block += "\r\n";
        if (line.empty()) {
            t->inBlock = false;
            if (t->status < 100 || t->status >= 200) {
                t->finalBlock = true;
                // A HEAD answer announces a body that never comes.
                if (t->headOnly) return 0;
            }
        }
        return n;
    } catch (const std::bad_alloc&) {
        t->outOfMemory = true;
        t->failedAllocation = t->block.size() + n;
        return 0;
    }
}

// The room the body gets next: its declared length when that is known and fits, else twice
// what it has, so that a reservation covers many pieces.
std::size_t NextRoom(const Transfer& t, std::size_t needed) {
    std::size_t room = std::max<std::size_t>({needed, 2 * t.body.capacity(), std::size_t{64} << 10});
    if (t.body.empty()) {
        curl_off_t declared = -1;
        if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK && declared > 0 &&
            static_cast<std::uint64_t>(declared) >= needed &&
            (t.maxBody == 0 || static_cast<std::uint64_t>(declared) <= t.maxBody)) {
            room = static_cast<std::size_t>(declared);
        }
    }
    return t.maxBody ? std::min(room, t.maxBody) : room;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const std::size_t needed = t->body.size() + n;
    if (t->maxBody && needed > t->maxBody) {
        t->tooLarge = true;
        Bytes().swap(t->body);
        return 0;
    }
    try {
        if (needed > t->body.capacity()) {
            const std::size_t room = NextRoom(*t, needed);
            if (t->reserve && *t->reserve) (*t->reserve)(room);
            t->body.reserve(room);
        }
        t->body.insert(t->body.end(), reinterpret_cast<const std::uint8_t*>(data),
                       reinterpret_cast<const std::uint8_t*>(data) + n);
        return n;
    } catch (const std::bad_alloc&) {
        t->outOfMemory = true;
        t->failedAllocation = needed;
        return 0;
    }
}

// libcurl calls this at least once a second while a transfer runs, idle or not.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->cancel && t->cancel->load(std::memory_order_relaxed)) {
        t->cancelled = true;
        return 1;
    }
    if (t->deadline && Clock::now() >= *t->deadline) {
        t->pastDeadline = true;
        return 1;
    }
    return 0;
}

bool IsSecureChannelFailure(CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_USE_SSL_FAILED:
            return true;
        default:
            return false;
    }
}

// How one hop ended, from libcurl's code and what the callbacks saw.
TransportEnd EndOf(CURLcode code, const Transfer& t) {
    if (t.cancelled) return TransportEnd::kCancelled;
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return TransportEnd::kTooLarge;
    if (t.pastDeadline) return TransportEnd::kDeadline;
    // A HEAD answer is cut off on purpose once its headers are in. libcurl also ends well when
    // the connection closes inside the header block, which is no whole answer.
    if (code == CURLE_OK || (t.headOnly && t.finalBlock && code == CURLE_WRITE_ERROR)) {
        return t.finalBlock ? TransportEnd::kCompleted : TransportEnd::kCutOff;
    }
    if (IsSecureChannelFailure(code)) return TransportEnd::kSecureChannel;
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return TransportEnd::kUnreachable;
        case CURLE_OPERATION_TIMEDOUT: {
            // libcurl's own clock may reach the hop's share of the deadline a little before ours;
            // its other limits need far longer without progress than this margin.
            if (t.deadline && Clock::now() + std::chrono::seconds(1) >= *t.deadline) return TransportEnd::kDeadline;
            curl_off_t connected = 0;
            curl_easy_getinfo(t.easy, CURLINFO_CONNECT_TIME_T, &connected);
            return connected > 0 ? TransportEnd::kStalled : TransportEnd::kConnectTimeout;
        }
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
            return TransportEnd::kCutOff;
        default:
            return TransportEnd::kFailed;
    }
}

bool IsFollowedRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

HeaderList MakeHeaderList(const Text& headerText, bool dropCredentials) {
    HeaderList list(nullptr, curl_slist_free_all);
    for (const std::string& entry : CurlHeaderEntries(headerText, dropCredentials)) {
        curl_slist* grown = curl_slist_append(list.get(), entry.c_str());
        if (!grown) return HeaderList(nullptr, curl_slist_free_all);
        list.release();
        list.reset(grown);
    }
    return list;
}

void SetMethod(CURL* easy, HttpMethod method, const Bytes& body) {
    if (method == HttpMethod::kGet) {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        return;
    }
    static const char kNoBytes[] = "";
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                     body.empty() ? kNoBytes : reinterpret_cast<const char*>(body.data()));
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method == HttpMethod::kHead ? "HEAD" : nullptr);
}

// As browsers do: 303 turns everything but HEAD into GET, 301 and 302 turn POST into GET.
HttpMethod MethodAfterRedirect(int status, HttpMethod method) {
    if ((status == 303 && method != HttpMethod::kHead) ||
        ((status == 301 || status == 302) && method == HttpMethod::kPost)) {
        return HttpMethod::kGet;
    }
    return method;
}

// What every hop's handle of one request is set up with.
struct HandleSetUp {
    CURLSH* share = nullptr;
    bool cookieEngine = false;  // the shared store is only read and written by such handles
    Text agent;
};

// The options every hop of one request shares, set on the hop's new handle.
void SetUpHandle(CURL* e, const HandleSetUp& setUp, Transfer& t) {
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SHARE, setUp.share);
    if (setUp.cookieEngine) curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, setUp.agent.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // followed here, see FollowRedirects
    curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");  // no environment variable decides the route
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBody));
    const bool watched = t.cancel != nullptr || t.deadline.has_value();
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, watched ? 0L : 1L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, watched ? OnProgress : nullptr);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
}

// Runs one transfer as curl_easy_perform would, within `multi`, whose connection cache outlives
// the easy handle.
CURLcode Perform(CURLM* multi, CURL* easy) {
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_FAILED_INIT;
    for (int running = 1; running;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        if (running && curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
    }
    int queued = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) result = message->data.result;
    }
    curl_multi_remove_handle(multi, easy);
    return result;
}

// What is left of the deadline for the next hop, for libcurl's own timer; 0 for none.
long RemainingMilliseconds(const Transfer& t) {
    if (!t.deadline) return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*t.deadline - Clock::now()).count();
    return static_cast<long>(std::max<std::int64_t>(left, 1));
}

// Sends the request and follows its redirects; `t` is left holding the last hop's answer and
// `outcome` saying how the exchange ended. False when there is no answer to give: nothing
// complete arrived, the redirects went on too long or left the allowed origin, the body passed
// its limit, or the headers for another origin could not be made.
//
// Every hop names its request target itself and libcurl only learns the origin, so the first
// request carries the path exactly as written. Redirects are followed here because libcurl
// would read a relative Location against that origin, not the URL requested, and a HEAD answer
// has to be cut off after its headers.
bool FollowRedirects(CURLM* multi, EasyHandle easy, const HandleSetUp& setUp, const HttpRequest& request,
                     const HopTarget& target, const Text& headerText, curl_slist* sameOriginHeaders, Transfer& t,
                     RequestOutcome& outcome) {
    HttpMethod method = NormalizeMethod(request.method);
    // The body is read only while the method is not GET, and no redirect turns GET back.
    const Bytes textBody = (method != HttpMethod::kGet && request.bodyBytes.empty())
                               ? TextToBytes(request.bodyText)
                               : Bytes();
    const Bytes& body = request.bodyBytes.empty() ? textBody : request.bodyBytes;
    const Text proxyString = PlatformProxyString(request.url, request.proxy);
    const HopOrigin origin = target.AsOrigin();

    HopTarget hop = target;
    curl_slist* hopHeaders = sameOriginHeaders;
    HeaderList crossOriginHeaders(nullptr, curl_slist_free_all);
    for (int redirects = 0;; ++redirects) {
        CURL* e = easy.get();
        t.easy = e;
        SetUpHandle(e, setUp, t);
        t.headOnly = method == HttpMethod::kHead;
        const Text hopUrl = hop.ConnectUrl();
        const Text curlProxy = CurlProxyFor(proxyString, hop.https);
        const Text requestTarget = (!curlProxy.empty() && !hop.https) ? hop.AbsoluteTarget() : hop.path;
        curl_easy_setopt(e, CURLOPT_URL, hopUrl.c_str());
        curl_easy_setopt(e, CURLOPT_REQUEST_TARGET, requestTarget.c_str());
        curl_easy_setopt(e, CURLOPT_PROXY, curlProxy.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, hopHeaders);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, RemainingMilliseconds(t));
        SetMethod(e, method, body);
        const CURLcode code = Perform(multi, e);  // judged by what arrived, as the platform's reads are
        if (t.outOfMemory) RaiseFatalError(OutOfMemoryError(t.failedAllocation));
        outcome.end = EndOf(code, t);
        if (t.finalBlock) outcome.status = t.status;
        if (outcome.end == TransportEnd::kTooLarge) return false;
        if (!t.finalBlock) return false;
        if (outcome.end == TransportEnd::kCancelled || outcome.end == TransportEnd::kDeadline) return true;
        if (request.noRedirect || !IsFollowedRedirect(t.status)) return true;

        std::optional<HopTarget> next = RedirectTarget(hop, LocationOf(t.block));
        if (!next) return true;
        if (request.redirectsStayHome && next->AsOrigin() != origin) {
            outcome.end = TransportEnd::kRedirectedElsewhere;
            outcome.redirectHost = next->host + ":" + std::to_string(next->port);
            return false;
        }
        if (redirects == kMaxRedirects) {
            outcome.end = TransportEnd::kTooManyRedirects;
            return false;
        }

        if (next->AsOrigin() == origin) {
            hopHeaders = sameOriginHeaders;
        } else {
            // The caller's own cookies and credentials stay with the host they were meant for.
            if (!crossOriginHeaders) crossOriginHeaders = MakeHeaderList(headerText, true);
            if (!crossOriginHeaders) return false;
            hopHeaders = crossOriginHeaders.get();
        }
        method = MethodAfterRedirect(t.status, method);
        hop = std::move(*next);
        easy.reset(curl_easy_init());
        if (!easy) {
            outcome.end = TransportEnd::kFailed;
            return false;
        }
        t.body = Bytes();
        t.block.clear();
        t.inBlock = false;
        t.finalBlock = false;
        t.status = 0;
    }
}

// Every failure after the set-up reads as this: 5000 spaces and no cookies.
HttpResponse NoAnswer(RequestOutcome outcome) {
    return {Bytes(), FinishResponseHeaders(nullptr), Text(), std::move(outcome)};
}

HttpResponse Run(const HttpRequest& request) {
    const HopTarget target = TargetOf(request.url);
    const Text headerText = BuildHeaderText(request.url, request.requestHeaders, request.requestCookies);
    const bool sharedCookies = !request.requestCookies;

    CURLSH* share = SharedCurl();
    PooledConnections connections = share ? AcquireConnections() : PooledConnections();
    EasyHandle firstHop(share ? curl_easy_init() : nullptr, curl_easy_cleanup);
    HeaderList sameOriginHeaders = MakeHeaderList(headerText, false);
    // Nothing set up: no headers, no cookies.
    if (!connections || !firstHop || !sameOriginHeaders) return HttpResponse{};

    RequestOutcome outcome;
    if (!IsUsable(target)) {
        outcome.end = TransportEnd::kFailed;
        return NoAnswer(std::move(outcome));
    }
    Transfer t;
    t.maxBody = request.maxBodyBytes;
    if (request.deadline.count() > 0) t.deadline = Clock::now() + request.deadline;
    t.cancel = request.cancel;
    t.reserve = &request.reserveBody;
    const HandleSetUp setUp{share, sharedCookies, ChooseAgent(request.requestHeaders)};
    if (!FollowRedirects(connections.get(), std::move(firstHop), setUp, request, target, headerText,
                         sameOriginHeaders.get(), t, outcome)) {
        return NoAnswer(std::move(outcome));
    }

    HttpResponse response;
    response.headers = FinishResponseHeaders(&t.block);
    response.cookies = CollectResponseCookies(*response.headers);
    response.body = std::move(t.body);
    response.outcome = std::move(outcome);
    return response;
}

}  // namespace

HttpResponse WebRequest(const HttpRequest& request) {
    try {
        return Run(request);
    } catch (const std::bad_alloc&) {
        RaiseFatalError(OutOfMemoryError(0));
    }
}

Bytes WebRequest(const Text& url, int method, const Text& bodyText,
                 const std::optional<Text>& requestCookies, Text* responseCookies,
                 const Text& requestHeaders, Text* responseHeaders, bool noRedirect,
                 const Bytes& bodyBytes, const Text& proxy) {
    try {
        HttpResponse response = WebRequest(HttpRequest{.url = url,
                                                       .method = static_cast<HttpMethod>(method),
                                                       .bodyText = bodyText,
                                                       .requestCookies = requestCookies,
                                                       .requestHeaders = requestHeaders,
                                                       .noRedirect = noRedirect,
                                                       .bodyBytes = bodyBytes,
                                                       .proxy = proxy});
        if (responseCookies && response.cookies) *responseCookies = std::move(*response.cookies);
        if (responseHeaders && response.headers) *responseHeaders = std::move(*response.headers);
        return std::move(response.body);
    } catch (const std::bad_alloc&) {
        RaiseFatalError(OutOfMemoryError(0));
    }
}

}  // namespace seo
