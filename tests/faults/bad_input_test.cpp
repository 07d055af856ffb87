// Bad input from the user: odd articles, an overflowing pass count, odd file names, and files
// and folders that change under a batch.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>

#include "encoding/base64.h"
#include "encoding/code_page.h"
#include "fault_support.h"
#include "generation/article_generation.h"
#include "generation/batch_processing.h"
#include "generation/service_protocol.h"
#include "support/capture_server.h"
#include "support/fake_window_services.h"
#include "support/flow_test_support.h"
#include "support/test_threads.h"
#include "text/text_ops.h"

namespace seo {
namespace {

using testing::FormField;
using testing::RequestBody;
using testing::TemporaryFolder;

// The JSON value of str decodes to d, a backslash, n, d. This one answer serves every test below.
const std::string kAnswer =
    test::HttpAnswer("200 OK", {"Content-Type: application/json"}, R"({"str":"d\\nd","ck":"c"})");

// The article the first request carried, decoded back to code page 936.
Text SentArticle(const std::string& request) {
    // The str form field is returned as sent. It is compared with EncodePayload of the expected
    // text.
    const std::string payload = FormField(RequestBody(request), "str");
    // The service decodes Base64 text; the reference here is the program's own encoder.
    return payload;
}

struct ArticleCase {
    const char* name;
    Text article;
    Text folded;  // what the first request carries, before encoding
};

TEST(BadArticles, AreSentAsTheyAreAndTheAnswerIsShown) {
    testing::Watchdog watchdog(600);
    // Each "\r\n" is expected as the two characters "\n" in the request. Invalid bytes go
    // unchanged. 50u << 20 is 52428800 bytes of "a".
    const ArticleCase cases[] = {
        {"0 bytes", "", ""},
        {"only line breaks", "\r\n\r\n\r\n", "\\n\\n\\n"},
        {"invalid code page 936 bytes", "\xFF\x80\x81", "\xFF\x80\x81"},
        {"50 MB", Text(50u << 20, 'a'), Text(50u << 20, 'a')},
    };
    for (const ArticleCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::CaptureServer server(kAnswer);
        const faults::GenerationOutcome outcome =
            faults::RunGeneration(ServiceEndpointFor(server.Address()), c.article, "1");
        const std::vector<std::string> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(SentArticle(requests[0]), EncodePayload(c.folded));
        // The backslash-n in the decoded answer is shown as a CRLF line break.
        EXPECT_EQ(outcome.result, "d\r\nd");
        EXPECT_EQ(outcome.report, "c");
        EXPECT_EQ(outcome.messages, 0u);
    }
}

TEST(BadPassCounts, WrapAsA32BitIntegerWithoutUndefinedBehaviour) {
    // 99999999999 mod 2^32; the sanitizer build checks the arithmetic on the way.
    EXPECT_EQ(ToInteger("99999999999"), 1215752191);
    EXPECT_EQ(ToInteger("-99999999999"), -1215752191);
    EXPECT_EQ(ToInteger("4294967296"), 0);
    EXPECT_EQ(ToInteger("2147483648"), INT32_MIN);
    EXPECT_EQ(ToInteger("\xA3\xB9\xA3\xB9\xA3\xB9\xA3\xB9\xA3\xB9\xA3\xB9\xA3\xB9\xA3\xB9\xA3\xB9\xA3\xB9\xA3\xB9"),
              1215752191);  // the same digits in full width

    // A count that wraps below 1 sends nothing.
    test::CaptureServer server(kAnswer);
    // -99999999999 wraps to -1215752191, below 1, so no request is made and nothing is shown.
    const faults::GenerationOutcome outcome =
        faults::RunGeneration(ServiceEndpointFor(server.Address()), "x", "-99999999999");
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(outcome.result, "");
    EXPECT_EQ(outcome.report, "");
}

TEST(BadFileNames, EachIsUploadedUnderItsNameAndSavedUnderTheSameName) {
    // 251 bytes plus ".txt" make 255.
    const std::string longName = std::string(251, 'n') + ".txt";  // 255 bytes, the longest a name can be
    faults::Files files = {
        {"with spaces .txt", "s"},
        {"中文名字.txt", "c"},
        {longName, "long"},
    };
#ifndef _WIN32
    // Characters Windows keeps out of file names.
    files.insert({{"with \"quotes\".txt", "q"}, {"with\rcarriage return.txt", "r"}, {"with\nline feed.txt", "l"}});
#endif
    test::CaptureServer server(kAnswer);
    const faults::BatchOutcome outcome = faults::RunBatch(ServiceEndpointFor(server.Address()), files);
    EXPECT_EQ(outcome.messages, 0u);
    EXPECT_TRUE(outcome.strayEntries.empty());
    ASSERT_EQ(outcome.written.size(), files.size());
    // Each saved file holds the decoded str with its backslash-n kept as two characters, unlike
    // the shown result.
    for (const auto& [name, bytes] : outcome.written) EXPECT_EQ(bytes, "d\\nd") << name;

    // The service sees each name in code page 936.
    std::vector<std::string> uploaded;
    // The test's names are UTF-8, so they are converted with Utf8ToAnsi before being looked up
    // among the uploaded names.
    for (const std::string& request : server.Requests()) uploaded.push_back(testing::UploadedFileName(RequestBody(request)));
    for (const auto& [name, bytes] : files) {
        EXPECT_NE(std::find(uploaded.begin(), uploaded.end(), Utf8ToAnsi(Utf8View(name))), uploaded.end()) << name;
    }
}

// A server that holds every answer until the test lets it go, so the test can change the
// file system while the batch's workers wait.
class HeldServer {
public:
    // Every request blocks on released_ until open_ is set, then gets kAnswer. Requests from all
    // of a batch's workers can therefore wait together.
    HeldServer()
        : server_([this](const std::string&, int) {
              std::unique_lock lock(mutex_);
              released_.wait(lock, [this] { return open_; });
              return kAnswer;
          }) {}
    // The destructor body runs before any member is destroyed. Requests still blocked wake before
    // server_ goes. mutex_ and released_ are declared before server_, so they outlive it.
    ~HeldServer() { Release(); }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            // open_ is set under the lock, so a waiter between its check and its wait cannot miss
            // the wake.
            open_ = true;
        }
        released_.notify_all();
    }
    // Within the test's own watchdog, so a request that never comes fails the test by name.
    bool WaitForRequests(std::size_t count) { return server_.WaitForRequests(count, std::chrono::seconds(60)); }
    Text Endpoint() const { return ServiceEndpointFor(server_.Address()); }
    std::vector<std::string> Requests() const { return server_.Requests(); }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
    test::CaptureServer server_;
};

TEST(BatchUnderChange, AFolderThatVanishesMidBatchIsNotRecreated) {
    testing::Watchdog watchdog(120);
    TemporaryFolder in;
    // The folder is held through a pointer so it can be deleted mid-batch. Its path is copied
    // first because it is still checked afterwards.
    auto out = std::make_unique<TemporaryFolder>();
    const std::string outPath = out->Path();
    std::vector<NativePath> paths;
    for (const auto& [name, bytes] : faults::ThreeFiles()) {
        in.Write(name, bytes);
        paths.push_back(in.NativeFile(name));
    }
    HeldServer server;
    testing::FakeWindowServices window;
    ProcessState state;
    window.fileDialogAnswers.push_back(paths);
    window.folderDialogAnswers.push_back(NativePath(outPath));
    OnImportFilesClicked(window, state);
    OnChooseSaveDirClicked(window, state);
    OnBatchProcessClicked(window, state, server.Endpoint());
    // All three uploads are in flight and held, so the folder vanishes after every worker has read
    // its file.
    EXPECT_TRUE(server.WaitForRequests(3));
    out.reset();  // the folder goes while every worker waits for its answer
    server.Release();
    window.WaitForThreads();
    // The batch must not recreate the folder to save its answers.
    EXPECT_FALSE(std::filesystem::exists(outPath));
    EXPECT_TRUE(window.messages.empty());
}

TEST(BatchUnderChange, AReadOnlyFolderGetsNoFilesAndNoMessage) {
#ifdef _WIN32
    GTEST_SKIP() << "a folder's read-only attribute does not keep files out of it on Windows";
#else
    // Permissions do not bind the super-user, so the folder would stay writable.
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the super-user";
#endif
    TemporaryFolder in, out;
    std::vector<NativePath> paths;
    for (const auto& [name, bytes] : faults::ThreeFiles()) {
        in.Write(name, bytes);
        paths.push_back(in.NativeFile(name));
    }
    // Only read and search are left for the owner, so no file can be created in the folder.
    std::filesystem::permissions(out.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    test::CaptureServer server(kAnswer);
    testing::FakeWindowServices window;
    ProcessState state;
    window.fileDialogAnswers.push_back(paths);
    window.folderDialogAnswers.push_back(out.NativeFolder());
    OnImportFilesClicked(window, state);
    OnChooseSaveDirClicked(window, state);
    OnBatchProcessClicked(window, state, ServiceEndpointFor(server.Address()));
    window.WaitForThreads();
    // All three files are still uploaded; only the saving fails, and it does so without a message.
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
    EXPECT_TRUE(window.messages.empty());
}

TEST(BatchUnderChange, AFileThatDisappearsAfterImportIsUploadedEmpty) {
    TemporaryFolder in, out;
    in.Write("gone.txt", "these bytes vanish");
    in.Write("kept.txt", "kept bytes");
    test::CaptureServer server(kAnswer);
    testing::FakeWindowServices window;
    ProcessState state;
    window.fileDialogAnswers.push_back({in.NativeFile("gone.txt"), in.NativeFile("kept.txt")});
    window.folderDialogAnswers.push_back(out.NativeFolder());
    OnImportFilesClicked(window, state);
    OnChooseSaveDirClicked(window, state);
    // The file goes after import but before the batch. It is uploaded with no bytes, yet its
    // answer is still saved under its name.
    std::filesystem::remove(in.File("gone.txt"));
    OnBatchProcessClicked(window, state, ServiceEndpointFor(server.Address()));
    window.WaitForThreads();

    std::map<std::string, std::string> uploads;
    for (const std::string& request : server.Requests()) {
        const std::string body = RequestBody(request);
        uploads[testing::UploadedFileName(body)] = testing::UploadedFileBytes(body);
    }
    EXPECT_EQ(uploads, (std::map<std::string, std::string>{{"gone.txt", ""}, {"kept.txt", "kept bytes"}}));
    EXPECT_EQ(out.Read("gone.txt"), "d\\nd");
    EXPECT_EQ(out.Read("kept.txt"), "d\\nd");
    EXPECT_TRUE(window.messages.empty());
}

}  // namespace
}  // namespace seo
