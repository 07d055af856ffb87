// The console program sends exactly what the window sends: the same requests, byte for byte,
// received by the same capture server, for the same article or the same files.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/cli_test_support.h"
#include "generation/article_generation.h"
#include "generation/batch_processing.h"
#include "generation/control_names.h"
#include "support/fake_window_services.h"

namespace seo::cli_test {
namespace {

using testing::FakeWindowServices;
using testing::TemporaryFolder;

// The requests the window's generate button sends for the article as its box gives it.
std::vector<std::string> WindowRewrite(test::CaptureServer& server, const Text& boxText, const std::string& passes) {
    // Requests already on the server are counted first, so only those this click adds are
    // returned. The same server later receives the console's requests.
    const std::size_t before = server.Requests().size();
    FakeWindowServices window;
    ProcessState state;
    window.SetText(control::kSourceBox, boxText);
    window.SetText(control::kPassCountBox, passes);
    // The requests are read only after FinishWork returns, so every pass's request is counted.
    OnGenerateClicked(window, state, server.Url("/api.php"));
    window.FinishWork();
    const std::vector<std::string> all = server.Requests();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
}

// before must not exceed the current request count; the slice then holds only the requests made
// after it.
std::vector<std::string> Since(const test::CaptureServer& server, std::size_t before) {
    const std::vector<std::string> all = server.Requests();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
}

TEST(ConsoleRequests, RewriteSendsWhatTheWindowSendsForTheSameArticle) {
    struct Case {
        const char* name;
        std::string bytes;  // what the console program reads
        Text box;           // the same article as the window's box gives it
        bool fromStandardInput;
    };
    // Each case pairs the console's input bytes with the box text the window holds for the same
    // article. fromStandardInput chooses between piping the bytes and naming a file.
    const Case cases[] = {
        {"UTF-8, LF line breaks", "我们的文章很重要\n第二行 line two\n", Gbk(u8"我们的文章很重要\r\n第二行 line two\r\n"), false},
        {"code page 936, CR LF", Gbk(u8"我们的文章很重要\r\n第二行"), Gbk(u8"我们的文章很重要\r\n第二行"), true},
        {"UTF-8 with a byte-order mark and a lone CR", "\xEF\xBB\xBF" "a\rb \xE4\xB8\xAD", Gbk(u8"a\r\nb 中"), false},
        {"UTF-16 little-endian with its mark", std::string("\xFF\xFE\x2D\x4E\x87\x65\x0A\x00x\x00", 10), Gbk(u8"中文\r\nx"),
         true},
        {"characters code page 936 lacks", "emoji \xF0\x9F\x98\x80 and caf\xC3\xA9\n", Gbk(u8"emoji 😀 and café\r\n"),
         false},
        {"a line separator", "one\xE2\x80\xA8two", "one\r\ntwo", true},
    };
    for (const Case& c : cases) {
        for (const char* passes : {"1", "3"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + passes + " passes");
            // A fresh server for each case and pass count keeps earlier requests out of the
            // comparison. Because window and console talk to the same server, any address in the
            // requests is identical on both sides.
            test::CaptureServer server(&EchoAnswer);
            const std::vector<std::string> window = WindowRewrite(server, c.box, passes);
            // One request per pass: "3" must give three requests.
            ASSERT_EQ(window.size(), static_cast<std::size_t>(std::stoi(passes)));

            TemporaryFolder folder;
            folder.Write("article.txt", c.bytes);
            const std::size_t before = server.Requests().size();
            std::vector<std::string> arguments{"--service", server.Address(), "rewrite", "--passes", passes};
            // In the file case the comma operator first appends the file's path to the arguments,
            // then runs the console with them.
            const ConsoleChild::Result result =
                c.fromStandardInput ? RunConsole(arguments, c.bytes)
                                    : (arguments.push_back(folder.File("article.txt")), RunConsole(arguments));
            EXPECT_EQ(result.status, 0) << result.errors;
            // Requests are compared in order and byte for byte.
            EXPECT_EQ(Since(server, before), window);
        }
    }
}

TEST(ConsoleRequests, BatchUploadsWhatTheWindowUploadsForTheSameFiles) {
    TemporaryFolder in, windowOut, consoleOut;
    // The files cover a Chinese file name, code page 936, UTF-8, UTF-16 with its mark, an empty
    // file and a space in the name.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"一.txt", Gbk(u8"我们的文章很重要")},          // code page 936 content, a Chinese name
        {"two.txt", "我们的文章很重要\r\nsecond line"},  // UTF-8 content
        {"three.txt", std::string("\xFF\xFE\x2D\x4E", 4)},
        {"empty.txt", ""},
        {"with space.txt", "a\nb\n"},
    };
    std::vector<NativePath> paths;
    std::vector<std::string> arguments;
    for (const auto& [name, bytes] : files) {
        in.Write(name, bytes);
        paths.push_back(in.NativeFile(name));
        arguments.push_back(in.File(name));
    }
    test::CaptureServer server(&EchoAnswer);
    {
        FakeWindowServices window;
        ProcessState state;
        // Dialog answers are queued before the clicks that consume them. Import takes the paths,
        // choosing the save folder takes the folder, and only then does batch processing start.
        window.fileDialogAnswers.push_back(paths);
        window.folderDialogAnswers.push_back(windowOut.NativeFolder());
        OnImportFilesClicked(window, state);
        OnChooseSaveDirClicked(window, state);
        OnBatchProcessClicked(window, state, server.Url("/api.php"));
        window.WaitForThreads();
    }
    std::vector<std::string> window = server.Requests();
    ASSERT_EQ(window.size(), files.size());

    for (const char* jobs : {"1", "0"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        const std::size_t before = server.Requests().size();
        std::vector<std::string> command{"--service", server.Address(), "batch", "--jobs", jobs, "--out",
                                         consoleOut.Path()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const ConsoleChild::Result result = RunConsole(command);
        // The expected status follows what the window saved: 0 only when every file exists in the
        // window's output folder, otherwise 1.
        const bool allSaved = std::all_of(files.begin(), files.end(), [&](const auto& file) {
            return windowOut.Exists(file.first);
        });
        EXPECT_EQ(result.status, allSaved ? 0 : 1) << result.errors;
        std::vector<std::string> console = Since(server, before);
        // Both lists are sorted, so upload order is not compared, only which requests were sent
        // and how many times each.
        std::sort(window.begin(), window.end());
        std::sort(console.begin(), console.end());
        EXPECT_EQ(console, window);
        for (const auto& [name, bytes] : files) {
            // A file is saved by the console exactly when the window saved it, and the saved bytes
            // must match.
            EXPECT_EQ(consoleOut.Exists(name), windowOut.Exists(name)) << name;
            if (windowOut.Exists(name)) {
                EXPECT_EQ(consoleOut.Read(name), windowOut.Read(name)) << name;
            }
        }
    }
}

}  // namespace
}  // namespace seo::cli_test
