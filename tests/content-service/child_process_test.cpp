// The tests' own child process, run on the stand-in service: what it reads of the child's
// output, the exit status it hands back, and its watchdog.
#include "support/child_process.h"
#include "support/service_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

namespace seo::service_test {
namespace {

using test::ChildProcess;

constexpr auto kLoose = std::chrono::seconds(60);

// Reads until the output holds a line break or ends; what the last read said.
ChildProcess::Read ReadLine(ChildProcess& child, std::string& into) {
    ChildProcess::Read read = ChildProcess::Read::kData;
    while (into.find('\n') == std::string::npos && read != ChildProcess::Read::kEnd) {
        read = child.ReadOutput(into, kLoose);
    }
    return read;
}

TEST(ChildProcess, ReadsTheOutputToItsEndAndHandsBackTheExitCode) {
    ChildProcess child(ServiceBinary(), {"--help"}, ChildProcess::Stream::kPipe, ChildProcess::Stream::kDiscard);
    ASSERT_TRUE(child.Started());
    std::string output;
    ChildProcess::Read read = ChildProcess::Read::kData;
    while (read != ChildProcess::Read::kEnd) {
        read = child.ReadOutput(output, kLoose);
        ASSERT_NE(read, ChildProcess::Read::kNothingYet) << output;
    }
    // Longer than one read takes, so the pieces must come back whole and in order.
    EXPECT_GT(output.size(), 256u);
    EXPECT_NE(output.find("--request-log FILE"), std::string::npos) << output;
    EXPECT_EQ(ChildProcess::ExitCode(child.Wait(kLoose)), 0);
}

TEST(ChildProcess, AQuietChildHasNothingYetUntilItsOutputEnds) {
    ChildProcess child(ServiceBinary(), {"--port", "0"}, ChildProcess::Stream::kPipe, ChildProcess::Stream::kDiscard);
    ASSERT_TRUE(child.Started());
    std::string line;
    ASSERT_EQ(ReadLine(child, line), ChildProcess::Read::kData);
    EXPECT_EQ(line.rfind("listening on 127.0.0.1:", 0), 0u) << line;
    // The service says nothing more until it is stopped; a read that finds nothing leaves the
    // next one to see the end.
    std::string rest;
    EXPECT_EQ(child.ReadOutput(rest, std::chrono::milliseconds(0)), ChildProcess::Read::kNothingYet);
    child.Stop(SIGTERM);
    EXPECT_NE(child.Wait(kLoose), -1);
    EXPECT_EQ(child.ReadOutput(rest, kLoose), ChildProcess::Read::kEnd);
    EXPECT_EQ(rest, "");
}

TEST(ChildProcess, TheWatchdogEndsAChildThatWouldRunOn) {
    // The service runs until it is stopped, and nothing stops it here.
    ChildProcess child(ServiceBinary(), {"--port", "0"}, ChildProcess::Stream::kDiscard, ChildProcess::Stream::kDiscard);
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(std::chrono::seconds(1)), -1);
}

}  // namespace
}  // namespace seo::service_test
