#include "stop_requests.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

namespace seo::service {
namespace {

// A thousand open connections need more descriptors than a default soft limit.
void RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

}  // namespace

void PrepareProcessForStopRequests() {
    RaiseOpenFileLimit();
    signal(SIGPIPE, SIG_IGN);
    // Every thread inherits the mask; one thread takes the stop signals synchronously.
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

struct StopRequests::Platform {
    std::thread waiter;
};

StopRequests::StopRequests(ContentService& service) : platform_(std::make_unique<Platform>()) {
    platform_->waiter = std::thread([&service] {
        const sigset_t signals = StopSignals();
        int signal = 0;
        sigwait(&signals, &signal);
        service.Stop();
    });
}

StopRequests::~StopRequests() {
    // Serving may also end without a signal; this one wakes the waiter then.
    kill(getpid(), SIGTERM);
    platform_->waiter.join();
}

}  // namespace seo::service
