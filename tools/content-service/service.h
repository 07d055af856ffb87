// The HTTP side: routes, the request log, the worker pool and the listening socket.
#pragma once

#include "answer_delay.h"
#include "options.h"
#include "request_log.h"
#include "stop_signal.h"

#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace seo::service {

class ContentService {
public:
    explicit ContentService(ServiceOptions options);

    // Opens the request log and binds 127.0.0.1 twice, plain and TLS (plain only in a build
    // without TLS); the plain port bound, or -1 and `error`.
    int Bind(std::string& error);
    // After Bind: the TLS port bound, or -1 on a build without TLS.
    int TlsPort() const { return tlsPort_; }

    // Serves both ports until Stop().
    bool Serve();

    // From any thread, more than once if need be; also before Serve().
    void Stop();

private:
    void Route(httplib::Server& server);
    int BindTls(int plainPort, std::string& error);
    void AnswerApi(const httplib::Request& req, httplib::Response& res, const std::string& body);

    ServiceOptions options_;
    httplib::Server server_;
    // The same site over TLS, for addresses that must be https (the forum page); none where
    // the library is built without TLS.
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    std::unique_ptr<httplib::SSLServer> tlsServer_;
#else
    std::unique_ptr<httplib::Server> tlsServer_;
#endif
    int tlsPort_ = -1;
    AnswerDelay delay_;
    RequestLog log_;
    StopSignal stop_;
    std::atomic<std::size_t> apiRequests_{0};
    ::socket_t listeningSocket_ = INVALID_SOCKET;
};

}  // namespace seo::service
