// --failed writes the files that were not saved; batch --from takes that list, so a retry is
// one command and sends exactly those files, each saved where the first run would have.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>

#include "cli/cli_test_support.h"

namespace seo::cli_test {
namespace {

using testing::TemporaryFolder;

// Refuses the files whose names it holds, echoes the rest.
class RefusingService {
public:
    explicit RefusingService(std::set<std::string> refused) : refused_(std::move(refused)) {}
    std::string Answer(const std::string& request, int number) {
        const std::string name = testing::UploadedFileName(testing::RequestBody(request));
        if (refused_.count(name)) return test::HttpAnswer("503 Service Unavailable", {}, "{\"msg\":\"busy\"}");
        return EchoAnswer(request, number);
    }

private:
    const std::set<std::string> refused_;
};

void MakeFolder(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(std::u8string(path.begin(), path.end())));
}

TEST(ConsoleRetry, FailedThenFromSendsExactlyTheFailedFilesAgain) {
    TemporaryFolder in, out, lists;
    MakeFolder(in.File("sub"));
    MakeFolder(in.File("sub/deeper"));
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a.txt", "alpha"}, {"d.txt", "delta"}, {"sub/b.txt", "beta"}, {"sub/c.txt", "gamma"}, {"sub/deeper/e.txt", "eps"},
    };
    for (const auto& [name, bytes] : files) in.Write(name, bytes);

    RefusingService refusing({"d.txt", "b.txt", "e.txt"});
    test::CaptureServer first([&](const std::string& request, int number) { return refusing.Answer(request, number); });
    const ConsoleChild::Result run = RunConsole({"--service", first.Address(), "batch", "--recursive", "--out", out.Path(),
                                                 "--failed", lists.File("failed.txt"), in.Path()});
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(first.Requests().size(), files.size());
    EXPECT_TRUE(Contains(run.errors, "retry them with --from")) << run.errors;
    const std::vector<std::string> failed = Lines(lists.Read("failed.txt"));
    ASSERT_EQ(failed.size(), 3u) << lists.Read("failed.txt");
    for (const std::string& line : failed) {
        // Each line names the file itself, wherever the retry runs from.
        EXPECT_TRUE(std::filesystem::path(std::u8string(line.begin(), line.end())).is_absolute()) << line;
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(std::u8string(line.begin(), line.end())))) << line;
    }
    for (const char* name : {"a.txt", "sub/c.txt"}) EXPECT_TRUE(out.Exists(name)) << name;
    for (const char* name : {"d.txt", "sub/b.txt", "sub/deeper/e.txt"}) EXPECT_FALSE(out.Exists(name)) << name;

    // The retry, with the list written over by the files that fail this time: none.
    test::CaptureServer second(&EchoAnswer);
    const ConsoleChild::Result retry = RunConsole({"--service", second.Address(), "batch", "--out", out.Path(), "--from",
                                                   lists.File("failed.txt"), "--failed", lists.File("failed.txt")});
    EXPECT_EQ(retry.status, 0) << retry.errors;
    std::vector<std::string> names = UploadedNames(second.Requests());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"b.txt", "d.txt", "e.txt"}));
    // Saved where the first run would have saved them, sub-folders kept.
    EXPECT_EQ(out.Read("d.txt"), "R:delta");
    EXPECT_EQ(out.Read("sub/b.txt"), "R:beta");
    EXPECT_EQ(out.Read("sub/deeper/e.txt"), "R:eps");
    EXPECT_FALSE(out.Exists("b.txt"));
    EXPECT_EQ(lists.Read("failed.txt"), "");

    // The same list from standard input.
    test::CaptureServer third(&EchoAnswer);
    const ConsoleChild::Result piped = RunConsole(
        {"--service", third.Address(), "batch", "--out", out.Path(), "--from", "-"}, in.File("a.txt") + "\n");
    EXPECT_EQ(piped.status, 0) << piped.errors;
    EXPECT_EQ(UploadedNames(third.Requests()), (std::vector<std::string>{"a.txt"}));
}

}  // namespace
}  // namespace seo::cli_test
