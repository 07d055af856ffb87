// The platform's requests to stop (signals on Linux, console events on Windows) end the service.
#pragma once

#include "service.h"

#include <memory>

namespace seo::service {

// Before the service makes any thread: settings every later thread inherits.
void PrepareProcessForStopRequests();

// While it lives, the first stop request calls service.Stop().
class StopRequests {
public:
    explicit StopRequests(ContentService& service);
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

private:
    struct Platform;
    std::unique_ptr<Platform> platform_;
};

}  // namespace seo::service
