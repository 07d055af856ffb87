// What the service says and returns for mistakes on its command line and a port it cannot have.
#include "support/service_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace seo::service_test {
namespace {

// The running service holds its port for the whole test, so the case that asks for that same port
// must fail to listen. Each other case runs a fresh service to its end and checks its exit code: 2
// for a refused argument, 1 for a failure at run time such as listening or opening the request
// log, and 0 for --help.
TEST(Lifecycle, CommandLineMistakesAndABusyPortAreReported) {
    ServiceProcess holder;
    ASSERT_GT(holder.Port(), 0);
    // The says text is searched for anywhere in standard error rather than matched whole, so the
    // empty text of --help matches and that case checks only exit code 0.
    struct Case { std::vector<std::string> arguments; int exitCode; const char* says; };
    std::vector<Case> cases = {
        {{"--fault", "sideways"}, 2, "bad value for --fault"},
        {{"--port", "70000"}, 2, "bad value for --port"},
        {{"--threads", "0"}, 2, "bad value for --threads"},
        {{"--delay-ms"}, 2, "missing value"},
        {{"--colour", "red"}, 2, "unknown option"},
        {{"--port", std::to_string(holder.Port())}, 1, "cannot listen"},
        {{"--tls-port", "70000"}, 2, "bad value for --tls-port"},
        {{"--port", "0", "--request-log", "/nonexistent-dir/log"}, 1, "request log"},
        {{"--delay-ms", "3000-1000"}, 2, "bad value for --delay-ms: 3000-1000 (MAX is below MIN"},
        {{"--delay-ms", "1000-"}, 2, "bad value for --delay-ms"},
        {{"--delay-ms", "-5"}, 2, "bad value for --delay-ms"},
        {{"--delay-ms", "0-3600001"}, 2, "bad value for --delay-ms"},
        {{"--escape-unicode=yes"}, 2, "--escape-unicode takes no value"},
        {{"--trickle-bytes-per-second", "0"}, 2, "bad value for --trickle-bytes-per-second"},
        {{"--retry-after", "-1"}, 2, "bad value for --retry-after"},
        {{"--redirect-status", "300"}, 2, "bad value for --redirect-status: 300 (301, 302, 303, 307 or 308)"},
        {{"--redirect-status", "304"}, 2, "bad value for --redirect-status"},
        {{"--redirect-to", "http://127.0.0.1/\r\nX-Injected: 1"}, 2, "bad value for --redirect-to"},
        {{"--redirect-to", ""}, 2, "bad value for --redirect-to"},
        {{"--fault", "redirect"}, 2, "--fault redirect needs --redirect-to URL"},
        {{"--huge-bytes", "17179869185"}, 2, "bad value for --huge-bytes"},
        {{"--help"}, 0, ""},
    };
#ifndef _WIN32
    // The Windows build serves no TLS port to hold.
    ASSERT_GT(holder.TlsPort(), 0);
    // Port 0 lets the plain port bind, so only the held TLS port can make this run fail.
    cases.push_back({{"--port", "0", "--tls-port", std::to_string(holder.TlsPort())}, 1, "cannot listen with TLS"});
#endif
    for (const auto& c : cases) {
        // The first argument labels which option a failure came from.
        SCOPED_TRACE(c.arguments.front());
        const RunResult result = RunToEnd(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        // The whole of standard error is printed on a mismatch, to show what the service actually
        // said.
        EXPECT_NE(result.standardError.find(c.says), std::string::npos) << result.standardError;
    }
}

}  // namespace
}  // namespace seo::service_test
