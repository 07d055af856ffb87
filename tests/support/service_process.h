// Starts content-service on an ephemeral port and ends it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace seo::service_test {

// The path of the binary under test, from the build.
std::string ServiceBinary();

class ServiceProcess {
public:
    // Starts the service with `--port 0` and `extraArguments`; Port() is 0 when
    // it did not come up.
    explicit ServiceProcess(std::vector<std::string> extraArguments = {});
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    int Port() const { return port_; }
    int TlsPort() const { return tlsPort_; }  // the same site over TLS

    // Sends `signal` (Windows: ends the process) and waits for the end; the raw wait status,
    // or -1 when the process had to be killed after a generous watchdog.
    int StopWith(int signal);

private:
    std::unique_ptr<test::ChildProcess> child_;
    int port_ = 0;
    int tlsPort_ = 0;
};

// Runs the binary with `arguments` to its end; the exit code and what it wrote to stderr.
struct RunResult {
    int exitCode = -1;
    std::string standardError;
};
RunResult RunToEnd(const std::vector<std::string>& arguments);

// Raises this process's soft limit of open files to its hard limit; the new soft limit.
unsigned long RaiseOpenFileLimit();

}  // namespace seo::service_test
