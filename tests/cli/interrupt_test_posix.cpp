// Ctrl+C during a batch: the requests under way stop, no file is left half-written, the summary
// counts what was done and the list of files not saved holds the rest; a second Ctrl+C ends the
// program outright. The signals are sent once the states they test have been reached.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "cli/cli_test_support.h"

namespace seo::cli_test {
namespace {

using testing::TemporaryFolder;

class Gate {
public:
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ConsoleInterrupt, CtrlCDuringABatchStopsItAndLeavesNoPartialFile) {
    TemporaryFolder in, out, lists;
    for (const char* name : {"a1.txt", "a2.txt", "a3.txt"}) in.Write(name, "quick");
    for (const char* name : {"b1.txt", "b2.txt", "b3.txt", "b4.txt"}) in.Write(name, "held");
    Gate gate;  // outlives the server, whose threads may wait on it
    test::CaptureServer server([&gate](const std::string& request, int number) {
        if (testing::UploadedFileBytes(testing::RequestBody(request)) == "held") gate.Wait();
        return EchoAnswer(request, number);
    });
    // Whatever happens below, the server's threads are let go before it is destroyed.
    struct OpenAtEnd {
        Gate& gate;
        ~OpenAtEnd() { gate.Open(); }
    } openAtEnd{gate};
    ConsoleChild child({"--service", server.Address(), "batch", "--jobs", "4", "--out", out.Path(), "--failed",
                        lists.File("failed.txt"), in.Path()});
    // Four workers: the quick files end, and their workers take the held ones. Once all seven
    // requests are in, each quick file was saved and every held one waits for its answer.
    ASSERT_TRUE(server.WaitForRequests(7));
    child.Signal(SIGINT);
    const ConsoleChild::Result result = child.Finish();
    gate.Open();

    EXPECT_EQ(result.status, 130) << result.errors;
    EXPECT_TRUE(Contains(result.errors, "Interrupted: 3 saved, 0 failed, 4 not processed.")) << result.errors;
    // Only whole files: no temporary file beside them, none of the held ones.
    EXPECT_EQ(FilesIn(out.Path()), (std::vector<std::string>{"a1.txt", "a2.txt", "a3.txt"}));
    for (const char* name : {"a1.txt", "a2.txt", "a3.txt"}) EXPECT_EQ(out.Read(name), "R:quick");
    std::vector<std::string> notSaved;
    for (const std::string& line : Lines(lists.Read("failed.txt"))) notSaved.push_back(line.substr(line.rfind('/') + 1));
    std::sort(notSaved.begin(), notSaved.end());
    EXPECT_EQ(notSaved, (std::vector<std::string>{"b1.txt", "b2.txt", "b3.txt", "b4.txt"}));
    // It ended by itself while the service still held every answer back: no request was left
    // running, and none was sent after the interruption.
    EXPECT_EQ(server.Requests().size(), 7u);
}

// A file that never finishes reading (a pipe whose writer says nothing) holds its worker past
// the first Ctrl+C; the second ends the program all the same.
TEST(ConsoleInterrupt, ASecondCtrlCEndsItOutright) {
    TemporaryFolder in, out;
    in.Write("a.txt", "alpha");
    const std::string fifo = in.File("stuck.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    test::CaptureServer server(&EchoAnswer);
    ConsoleChild child({"--service", server.Address(), "batch", "--jobs", "2", "--out", out.Path(), in.File("a.txt"), fifo});
    // Opening the writing end waits until the program opened the reading end: its worker then
    // waits for bytes that never come.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(server.WaitForRequests(1));
    child.Signal(SIGINT);
    ASSERT_TRUE(child.WaitForError("press Ctrl+C again to end at once"));
    child.Signal(SIGINT);
    const ConsoleChild::Result result = child.Finish();
    ::close(writer);
    EXPECT_EQ(result.status, 130) << result.errors;
    EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace
}  // namespace seo::cli_test
