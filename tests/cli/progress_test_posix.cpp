// The progress bar as a person sees it in a terminal (a tmux pane, read back from its screen
// once the program has ended), and plain lines where standard error is not a terminal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "cli/cli_test_support.h"

namespace seo::cli_test {
namespace {

using testing::TemporaryFolder;

constexpr int kColumns = 100;

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A terminal of its own: a tmux server on a socket no other test shares.
class Terminal {
public:
    Terminal() {
        static std::atomic<int> serial{0};
        socket_ = "seo-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    }
    ~Terminal() { Tmux("kill-server >/dev/null 2>&1"); }

    // Runs the command in a pane of `kColumns` columns; returns what the screen shows once it
    // has ended (the shell says so through a channel tmux waits on).
    std::string Run(const std::string& command) {
        const std::string shell = "LANG=C.UTF-8; " + command + "; echo status $?; tmux -L " + socket_ +
                                  " wait-for -S ended; read never";
        EXPECT_EQ(Tmux("-u -f /dev/null new-session -d -s cli -x " + std::to_string(kColumns) + " -y 40 " + Quoted(shell)),
                  0);
        // Bounded only against a broken tmux: the program's end is the state waited for.
        EXPECT_EQ(std::system(("timeout 600 tmux -L " + socket_ + " wait-for ended").c_str()), 0);
        // tmux may take the signal before it has drawn the last bytes the pane's program wrote:
        // the screen is read again until the shell's own last line shows.
        const std::string screen = folder_.File("screen.txt");
        for (int attempt = 0; attempt < 100000; ++attempt) {
            if (Tmux("capture-pane -p -t cli > " + Quoted(screen)) != 0) break;
            const std::string shown = folder_.Read("screen.txt");
            for (const std::string& line : Lines(shown)) {
                if (line.rfind("status ", 0) == 0) return shown;
            }
        }
        ADD_FAILURE() << "the pane never showed the command's end";
        return folder_.Read("screen.txt");
    }

private:
    int Tmux(const std::string& arguments) { return std::system(("tmux -L " + socket_ + " " + arguments).c_str()); }

    std::string socket_;
    TemporaryFolder folder_;
};

std::string Command(const std::vector<std::string>& arguments) {
    std::string command = Quoted(ConsoleProgram());
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    return command;
}

// Refuses "bad.txt", echoes the rest.
std::string PickyAnswer(const std::string& request, int number) {
    if (testing::UploadedFileName(testing::RequestBody(request)) == "bad.txt") {
        return test::HttpAnswer("403 Forbidden", {}, "{\"error\":\"forbidden\",\"message\":\"no\"}");
    }
    return EchoAnswer(request, number);
}

int CountLines(const std::string& screen, const std::string& part) {
    int count = 0;
    for (const std::string& line : Lines(screen)) count += Contains(line, part) ? 1 : 0;
    return count;
}

class ConsoleProgress : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 1; i <= 39; ++i) in.Write("f" + std::to_string(i) + ".txt", "file " + std::to_string(i));
        in.Write("bad.txt", "refused");
    }
    TemporaryFolder in, out;
    test::CaptureServer server{&PickyAnswer};
};

TEST_F(ConsoleProgress, BatchBarIsRedrawnInPlaceOnATerminal) {
    Terminal terminal;
    const std::string screen =
        terminal.Run(Command({"--service", server.Address(), "batch", "--jobs", "3", "--out", out.Path(), in.Path()}));
    // One bar, finished, drawn over itself rather than line after line.
    EXPECT_EQ(CountLines(screen, "40/40  failed 1"), 1) << screen;
    EXPECT_EQ(CountLines(screen, "/40  failed"), 1) << screen;
    EXPECT_EQ(CountLines(screen, "[########################################] 40/40  failed 1"), 1) << screen;
    EXPECT_EQ(CountLines(screen, "in all"), 1) << screen;
    // The failure shows above it as it happened, the summary below it; no line per saved file.
    EXPECT_EQ(CountLines(screen, "failed " + in.File("bad.txt") + ": "), 1) << screen;
    EXPECT_EQ(CountLines(screen, "批量处理完成：成功 39，失败 1"), 1) << screen;
    EXPECT_EQ(CountLines(screen, "saved "), 0) << screen;
    EXPECT_EQ(CountLines(screen, "status 1"), 1) << screen;
    const std::vector<std::string> lines = Lines(screen);
    const auto at = [&](const std::string& part) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return Contains(line, part); }) -
               lines.begin();
    };
    EXPECT_LT(at("failed " + in.File("bad.txt")), at("40/40"));
    EXPECT_LT(at("40/40"), at("批量处理完成"));
}

TEST_F(ConsoleProgress, PassesHaveTheirBarToo) {
    Terminal terminal;
    const std::string screen =
        terminal.Run(Command({"--service", server.Address(), "rewrite", "--passes", "3", in.File("f1.txt")}) + " >/dev/null");
    EXPECT_EQ(CountLines(screen, "3/3  failed 0"), 1) << screen;
    EXPECT_EQ(CountLines(screen, "/3  failed"), 1) << screen;
    EXPECT_EQ(CountLines(screen, "passes/s"), 1) << screen;
    EXPECT_EQ(CountLines(screen, "status 0"), 1) << screen;
}

TEST_F(ConsoleProgress, PlainLinesWhenStandardErrorIsNotATerminal) {
    const ConsoleChild::Result result =
        RunConsole({"--service", server.Address(), "batch", "--jobs", "3", "--out", out.Path(), in.Path()});
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(Contains(result.errors, "\r")) << result.errors;
    EXPECT_FALSE(Contains(result.errors, "[#")) << result.errors;
    EXPECT_FALSE(Contains(result.errors, "files/s")) << result.errors;
    const std::vector<std::string> lines = Lines(result.errors);
    ASSERT_EQ(lines.size(), 41u) << result.errors;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(lines[static_cast<std::size_t>(i)]);
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].rfind("[" + std::to_string(i + 1) + "/40] ", 0), 0u);
    }
    EXPECT_EQ(CountLines(result.errors, "] saved "), 39);
    EXPECT_EQ(CountLines(result.errors, "] failed " + in.File("bad.txt") + ": "), 1);
    EXPECT_EQ(lines.back(), "批量处理完成：成功 39，失败 1");
}

}  // namespace
}  // namespace seo::cli_test
