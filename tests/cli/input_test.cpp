// What the console program takes in: folders and their sub-folders, names that clash, inputs of
// any size, and standard input that never ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cli/cli_test_support.h"
#include "generation/batch_processing.h"

namespace seo::cli_test {
namespace {

using testing::TemporaryFolder;

// The path is built from the UTF-8 bytes through u8string, so non-ASCII names are read as UTF-8
// and not in the platform's narrow encoding.
std::filesystem::path Fs(const std::string& utf8) { return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())); }

// Sorted, so the comparison does not depend on the order in which the requests arrived.
std::vector<std::string> SortedNames(const test::CaptureServer& server) {
    std::vector<std::string> names = UploadedNames(server.Requests());
    std::sort(names.begin(), names.end());
    return names;
}

// Every file below the folder, relative, sorted.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    // Only regular files are listed. Paths are relative to the folder, with '/' as the separator
    // on every platform, which matches the "sub/c.txt" form of the expectations.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Fs(folder))) {
        if (!entry.is_regular_file()) continue;
        const std::u8string relative = entry.path().lexically_relative(Fs(folder)).generic_u8string();
        files.emplace_back(relative.begin(), relative.end());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Only .txt files are taken, whatever the case of the extension: B.TXT is sent and notes.md is
// not. Sub-folders are walked only with --recursive, and their files are saved under the same
// relative path.
TEST(ConsoleInput, FoldersGiveTheirTextFilesAndSubFoldersKeepTheirLayout) {
    TemporaryFolder in;
    std::filesystem::create_directories(Fs(in.File("sub/deeper")));
    std::filesystem::create_directories(Fs(in.File("out")));
    in.Write("a.txt", "a");
    in.Write("B.TXT", "b");
    in.Write("notes.md", "not text");
    in.Write("sub/c.txt", "c");
    in.Write("sub/deeper/d.txt", "d");
    // The output folder lies inside the folder walked: what an earlier run left there is not taken.
    in.Write("out/old.txt", "an earlier rewrite");

    struct Case {
        const char* name;
        bool recursive;
        std::vector<std::string> sent;
        std::vector<std::string> saved;  // below the output folder
    };
    // old.txt shows up among the saved files in both cases only because it was already there. It
    // is never among the names sent.
    const Case cases[] = {
        {"the folder alone", false, {"B.TXT", "a.txt"}, {"B.TXT", "a.txt", "old.txt"}},
        {"with its sub-folders", true, {"B.TXT", "a.txt", "c.txt", "d.txt"},
         {"B.TXT", "a.txt", "old.txt", "sub/c.txt", "sub/deeper/d.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case saved, so each case's list shows only its own run.
        // old.txt is kept.
        std::filesystem::remove_all(Fs(in.File("out/sub")));
        for (const char* name : {"a.txt", "B.TXT"}) std::filesystem::remove(Fs(in.File("out/") + name));
        test::CaptureServer server(&EchoAnswer);
        std::vector<std::string> arguments{"--service", server.Address(), "batch", "--out", in.File("out"), in.Path()};
        if (c.recursive) arguments.push_back("--recursive");
        const ConsoleChild::Result result = RunConsole(arguments);
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(SortedNames(server), c.sent);
        EXPECT_EQ(FilesBelow(in.File("out")), c.saved);
        EXPECT_EQ(in.Read("out/old.txt"), "an earlier rewrite");
    }
}

// Three files share the name same.txt: the two in "one" and "two" would each end up at
// out/same.txt.
TEST(ConsoleInput, TwoFilesForOneOutputAreRefusedAndOneFileNamedTwiceIsSentOnce) {
    TemporaryFolder one, two, out;
    one.Write("same.txt", "one");
    two.Write("same.txt", "two");
    {
        test::CaptureServer server(&EchoAnswer);
        // The clash is found before anything is sent: status 2, no request, and an error that
        // names the first path.
        const ConsoleChild::Result result = RunConsole(
            {"--service", server.Address(), "batch", "--out", out.Path(), one.File("same.txt"), two.Path()});
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(server.Requests().empty());
        EXPECT_TRUE(Contains(result.errors, one.File("same.txt"))) << result.errors;
        EXPECT_TRUE(Contains(result.errors, "would both be saved as")) << result.errors;
        EXPECT_TRUE(Contains(result.errors, "nothing was sent")) << result.errors;
    }
    {
        // The file is named once directly and once through its folder. It is sent only once and
        // saved with EchoAnswer's "R:" prefix.
        test::CaptureServer server(&EchoAnswer);
        const ConsoleChild::Result result = RunConsole(
            {"--service", server.Address(), "batch", "--out", out.Path(), one.File("same.txt"), one.Path()});
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(out.Read("same.txt"), "R:one");
    }
}

// The output folder is the input folder, so saving a.txt would replace the file that was read.
// That file fails, the run ends with status 1, and the original stays untouched.
TEST(ConsoleInput, ARewriteThatWouldReplaceItsOwnFileIsNotWritten) {
    TemporaryFolder in;
    in.Write("a.txt", "alpha");
    test::CaptureServer server(&EchoAnswer);
    const ConsoleChild::Result result = RunConsole({"--service", server.Address(), "batch", "--out", in.Path(), in.Path()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(in.Read("a.txt"), "alpha");
    EXPECT_TRUE(Contains(result.errors, AnsiToUtf8(ShortCauseText(FailureCause::kOverwritesInput)).Raw())) << result.errors;
}

// Larger than the batch's memory budget can hold: refused before a byte is read or sent, while
// the other files go on.
TEST(ConsoleInput, FilesOfAnySizeAreRefusedWithAClearError) {
    TemporaryFolder in, out;
    in.Write("small.txt", "small");
    in.Write("huge.txt", "");
    // 10 << 30 is 10 × 1,073,741,824 bytes, 10 GiB.
    std::filesystem::resize_file(Fs(in.File("huge.txt")), std::uintmax_t{10} << 30);  // sparse: no disk taken
    const std::string tooLarge = AnsiToUtf8(ShortCauseText(FailureCause::kFileTooLarge)).Raw();
    {
        test::CaptureServer server(&EchoAnswer);
        const ConsoleChild::Result result =
            RunConsole({"--service", server.Address(), "rewrite", in.File("huge.txt")});
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(server.Requests().empty());
        EXPECT_TRUE(Contains(result.errors, tooLarge)) << result.errors;
        // The error states the limit LargestFileWithin derives from the batch memory budget.
        EXPECT_TRUE(Contains(result.errors, "at most " + std::to_string(LargestFileWithin(BatchMemoryBudget()))))
            << result.errors;
    }
    {
        test::CaptureServer server(&EchoAnswer);
        // In a batch the huge file fails on its own, giving status 1, while small.txt is still
        // sent and saved. The JSON line for the huge file names the cause.
        const ConsoleChild::Result result =
            RunConsole({"--service", server.Address(), "--json", "batch", "--out", out.Path(), in.Path()});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(UploadedNames(server.Requests()), (std::vector<std::string>{"small.txt"}));
        EXPECT_EQ(out.Read("small.txt"), "R:small");
        EXPECT_FALSE(out.Exists("huge.txt"));
        EXPECT_TRUE(Contains(result.output, "\"cause\":\"file-too-large\"")) << result.output;
    }
}

#ifndef _WIN32
// Standard input that never ends: reading stops at the same bound, with the same words.
TEST(ConsoleInput, StandardInputThatNeverEndsIsRefused) {
    test::CaptureServer server(&EchoAnswer);
    // /dev/zero never ends, so reading has to stop at the size bound. Nothing is sent and the run
    // ends with status 2.
    ConsoleChild child({"--service", server.Address(), "rewrite", "-"}, "/dev/zero");
    const ConsoleChild::Result result = child.Finish();
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(Contains(result.errors, "standard input: " + AnsiToUtf8(CauseSentence(FailureCause::kFileTooLarge)).Raw()))
        << result.errors;
}
#endif

}  // namespace
}  // namespace seo::cli_test
