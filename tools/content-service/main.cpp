// content-service: a local stand-in for the rewriting service.
#include "options.h"
#include "service.h"
#include "stop_requests.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using seo::service::ParsedOptions;
    const ParsedOptions parsed = seo::service::ParseOptions(argc, argv);
    if (parsed.outcome == ParsedOptions::Outcome::Help) {
        std::fputs(seo::service::Usage().c_str(), stdout);
        return 0;
    }
    // A bad command line exits with 2, with the error shown before the usage text; a failed bind
    // or a failed Serve exits with 1.
    if (parsed.outcome == ParsedOptions::Outcome::Error) {
        std::fprintf(stderr, "content-service: %s\n%s", parsed.error.c_str(), seo::service::Usage().c_str());
        return 2;
    }

    seo::service::PrepareProcessForStopRequests();
    seo::service::ContentService service(parsed.options);
    std::string error;
    const int port = service.Bind(error);
    if (port < 0) {
        std::fprintf(stderr, "content-service: %s\n", error.c_str());
        return 1;
    }

    const seo::service::StopRequests stopRequests(service);
    if (service.TlsPort() > 0) {
        std::printf("listening on 127.0.0.1:%d, TLS on 127.0.0.1:%d\n", port, service.TlsPort());
    } else {
        std::printf("listening on 127.0.0.1:%d\n", port);
    }
    // A piped stdout is fully buffered, so the ready line is flushed before Serve blocks;
    // otherwise a reader waiting for that line would not see it in time.
    std::fflush(stdout);
    return service.Serve() ? 0 : 1;
}
