#include "service.h"

#include "api_answers.h"
#include "faults.h"
#include "growing_pool.h"
#include "json_text.h"
#include "pages.h"

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
#include "self_signed_certificate.h"
#endif
#ifndef _WIN32
#include <sys/socket.h>
#endif

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <system_error>
#include <random>
#include <string_view>
#include <thread>
#include <utility>

namespace seo::service {
namespace {

// Nothing announces a file another process creates, so look again now and then.
void WaitForFile(const std::string& path, StopSignal& stop) {
    std::error_code error;
    while (!std::filesystem::exists(path, error)) {
        if (stop.WaitFor(std::chrono::milliseconds(20))) return;
    }
}

// The library takes a multipart body apart by itself and hides its bytes, but the
// service must read every body exactly as sent. So the Content-Type value is
// masked before routing and restored by each handler once the body is read. The request is the
// library's own non-const object, handed to the handlers as const.
constexpr std::string_view kMask = "\x7F" "masked\x7F";

void MaskContentType(const httplib::Request& req) {
    auto& headers = const_cast<httplib::Headers&>(req.headers);
    auto [first, last] = headers.equal_range("Content-Type");
    for (auto it = first; it != last; ++it) it->second.insert(0, kMask);
}

void RestoreContentType(const httplib::Request& req) {
    auto& headers = const_cast<httplib::Headers&>(req.headers);
    auto [first, last] = headers.equal_range("Content-Type");
    for (auto it = first; it != last; ++it) {
        if (std::string_view(it->second).starts_with(kMask)) it->second.erase(0, kMask.size());
    }
}

std::string ReadBody(const httplib::ContentReader& reader) {
    std::string body;
    reader([&body](const char* data, std::size_t length) {
        body.append(data, length);
        return true;
    });
    return body;
}

void Json(httplib::Response& res, JsonEscaping escaping, int status, std::string_view code, std::string_view message) {
    res.status = status;
    res.set_content(EscapeJson(ErrorAnswer(code, message), escaping), "application/json; charset=utf-8");
}

// The clock as well, in case the platform's random device is a fixed sequence.
std::uint64_t FreshSeed() {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return ((std::uint64_t{device()} << 32) ^ device()) ^ now;
}

// Not the library's default, which would let a second service share the port: SO_REUSEPORT on
// Linux, and on Windows SO_REUSEADDR, which means the same there; Windows gets the port for
// this socket alone instead.
void KeepPortToItself(::socket_t socket) {
    const int yes = 1;
#ifdef _WIN32
    setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
#else
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
}

}  // namespace

ContentService::ContentService(ServiceOptions options)
    : options_(std::move(options)), delay_(options_.delay, FreshSeed()) {
    const std::size_t threads = options_.threads;
    server_.new_task_queue = [threads] { return new GrowingPool(threads); };
    server_.set_tcp_nodelay(true);
    server_.set_payload_max_length(std::size_t{256} << 20);
    server_.set_socket_options([this](::socket_t socket) {
        KeepPortToItself(socket);
        listeningSocket_ = socket;
    });
    Route(server_);
}

void ContentService::Route(httplib::Server& server) {
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        MaskContentType(req);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const JsonEscaping escaping = options_.escaping;
    server.set_exception_handler([escaping](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        Json(res, escaping, 500, "internal_error", "服务内部错误");
    });

    server.Post(".*", [this, escaping](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        const std::string body = ReadBody(reader);
        RestoreContentType(req);
        log_.Record(req, body);
        if (req.path == "/api.php") {
            AnswerApi(req, res, body);
        } else {
            Json(res, escaping, 404, "not_found", "没有这个接口");
        }
    });
    auto refuse = [this, escaping](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        const std::string body = ReadBody(reader);
        RestoreContentType(req);
        log_.Record(req, body);
        Json(res, escaping, 405, "method_not_allowed", "不支持这种请求方法");
    };
    server.Put(".*", refuse);
    server.Patch(".*", refuse);
    server.Delete(".*", refuse);
    server.Options(".*", [this](const httplib::Request& req, httplib::Response& res) {
        RestoreContentType(req);
        log_.Record(req, req.body);
        res.status = 204;
    });
    server.Get(".*", [this, escaping](const httplib::Request& req, httplib::Response& res) {
        RestoreContentType(req);
        log_.Record(req, req.body);
        if (req.path == "/api.php") {
            Json(res, escaping, 405, "method_not_allowed", "接口只接受 POST 请求");
        } else if (!AnswerPage(req.path, res)) {
            res.status = 404;
            res.set_content("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>404</title></head>"
                            "<body><p>页面不存在。</p></body></html>\n",
                            "text/html; charset=utf-8");
        }
    });
}

void ContentService::AnswerApi(const httplib::Request& req, httplib::Response& res, const std::string& body) {
    const std::size_t number = ++apiRequests_;
    const auto delay = delay_.Next();
    if (delay.count() > 0) stop_.WaitFor(delay);
    if (!options_.holdUntil.empty()) WaitForFile(options_.holdUntil, stop_);
    const Answer answer = AnswerApiRequest(req.get_header_value("Content-Type"), body);
    const FaultSettings& fault = options_.fault;
    const FaultMode mode = number % fault.every == 0 ? fault.mode : FaultMode::None;
    SendAnswer(answer, mode, fault, options_.escaping, stop_, res);
}

int ContentService::Bind(std::string& error) {
    if (!options_.requestLog.empty() && !log_.Open(options_.requestLog)) {
        error = "cannot open the request log " + options_.requestLog;
        return -1;
    }
    int port = options_.port;
    if (port == 0) {
        port = server_.bind_to_any_port("127.0.0.1");
    } else if (!server_.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0 || listeningSocket_ == INVALID_SOCKET) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(options_.port);
        return -1;
    }
    // The library listens with a backlog of a few; listening again only enlarges it.
    if (::listen(listeningSocket_, options_.backlog) != 0) {
        error = "cannot set the listen backlog";
        return -1;
    }
    if (BindTls(port, error) <= 0) return -1;
    return port;
}

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT

int ContentService::BindTls(int plainPort, std::string& error) {
    const Credentials credentials = MakeSelfSignedCredentials(error);
    if (!credentials.certificate) return -1;
    // The server takes its own references to both.
    tlsServer_ = std::make_unique<httplib::SSLServer>(credentials.certificate.get(), credentials.key.get());
    if (!tlsServer_->is_valid()) {
        error = "cannot set up TLS";
        return -1;
    }
    tlsServer_->set_socket_options(KeepPortToItself);
    Route(*tlsServer_);
    int port = options_.tlsPort;
    if (port < 0) port = options_.port == 0 || plainPort >= 65535 ? 0 : plainPort + 1;
    const int wanted = port;
    if (port == 0) {
        port = tlsServer_->bind_to_any_port("127.0.0.1");
    } else if (!tlsServer_->bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        error = "cannot listen with TLS on 127.0.0.1:" + std::to_string(wanted);
        return -1;
    }
    tlsPort_ = port;
    return port;
}
#else
// The library's TLS needs OpenSSL, which this platform's build has none of: plain port only.
int ContentService::BindTls(int, std::string&) { return 1; }
#endif

bool ContentService::Serve() {
    std::atomic<bool> plainEnded{false};
    std::atomic<bool> tlsEnded{false};
    bool served = false;
    std::thread plain([this, &plainEnded, &served] {
        served = server_.listen_after_bind();
        plainEnded = true;
        stop_.Request();  // a listener that ends by itself ends the service
    });
    std::thread tls([this, &tlsEnded] {
        if (tlsServer_) tlsServer_->listen_after_bind();
        tlsEnded = true;
    });
    stop_.WaitUntilRequested();
    // The library ignores a stop that comes before its listener runs, and a signal can come that
    // early: wait until each one runs (or has ended) before stopping it.
    const auto stop = [](httplib::Server& server, const std::atomic<bool>& ended) {
        while (!server.is_running() && !ended) std::this_thread::yield();
        server.stop();
    };
    stop(server_, plainEnded);
    if (tlsServer_) stop(*tlsServer_, tlsEnded);
    plain.join();
    tls.join();
    return served;
}

void ContentService::Stop() { stop_.Request(); }

}  // namespace seo::service
