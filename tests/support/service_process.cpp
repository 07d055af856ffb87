/*
 * Launches the service binary as a child process, learns its ports from the first line it prints,
 * and stops it on request or on destruction. The constructor pipes the child's standard output and
 * reads until a newline arrives, the output ends or the watchdog runs out, then parses the plain
 * and the TLS port from that line; each stays 0 when its part is missing. RunToEnd instead pipes
 * standard error, waits for the child to end and reports the exit code and what it wrote.
 */
#include "support/service_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>

namespace seo::service_test {
namespace {

// Bounds both the wait for the port line and each wait for the child to end.
constexpr auto kWatchdog = std::chrono::seconds(60);

using test::ChildProcess;

}  // namespace

std::string ServiceBinary() { return CONTENT_SERVICE_BINARY; }

ServiceProcess::ServiceProcess(std::vector<std::string> extraArguments) {
    // Port 0 lets the service take a free port, which it then prints.
    std::vector<std::string> arguments{"--port", "0"};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    child_ = std::make_unique<ChildProcess>(ServiceBinary(), arguments, ChildProcess::Stream::kPipe,
                                            ChildProcess::Stream::kInherit);
    if (!child_->Started()) return;

    // The first line names the port; the service flushes it once it listens.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (child_->ReadOutput(line, std::chrono::milliseconds(100)) == ChildProcess::Read::kEnd) break;
    }
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) == 0) port_ = std::atoi(line.c_str() + prefix.size());
    const std::string tls = ", TLS on 127.0.0.1:";
    if (const std::size_t at = line.find(tls); at != std::string::npos) tlsPort_ = std::atoi(line.c_str() + at + tls.size());
}

ServiceProcess::~ServiceProcess() {
    StopWith(SIGTERM);
}

int ServiceProcess::StopWith(int signal) {
    // A child that never started has nothing to stop and gets the same -1 as one that had to be
    // killed.
    if (!child_->Started()) return -1;
    child_->Stop(signal);
    return child_->Wait(kWatchdog);
}

RunResult RunToEnd(const std::vector<std::string>& arguments) {
    RunResult result;
    ChildProcess child(ServiceBinary(), arguments, ChildProcess::Stream::kDiscard, ChildProcess::Stream::kPipe);
    if (!child.Started()) return result;
    // The service does not wait for the pipe when it exits at once; read what it wrote.
    const int status = child.Wait(kWatchdog);
    result.standardError = child.ReadAllErrors();
    result.exitCode = ChildProcess::ExitCode(status);
    return result;
}

}  // namespace seo::service_test
