// What the service says and returns for mistakes on its command line and a port it cannot have.
#include "support/service_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace seo::service_test {
namespace {

TEST(Lifecycle, CommandLineMistakesAndABusyPortAreReported) {
    ServiceProcess holder;
    ASSERT_GT(holder.Port(), 0);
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
        {{"--help"}, 0, ""},
    };
#ifndef _WIN32
    // The Windows build serves no TLS port to hold.
    ASSERT_GT(holder.TlsPort(), 0);
    cases.push_back({{"--port", "0", "--tls-port", std::to_string(holder.TlsPort())}, 1, "cannot listen with TLS"});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const RunResult result = RunToEnd(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_NE(result.standardError.find(c.says), std::string::npos) << result.standardError;
    }
}

}  // namespace
}  // namespace seo::service_test
