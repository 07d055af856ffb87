#include <gtest/gtest.h>

#include "encoding/code_page.h"
#include "generation/article_generation.h"
#include "generation/batch_processing.h"
#include "generation/control_names.h"
#include "generation/service_exchange.h"
#include "generation/service_protocol.h"
#include "support/fake_window_services.h"
#include "support/flow_test_support.h"
#include "support/service_process.h"
#include "text/text_ops.h"

namespace seo {
namespace {

using testing::FakeWindowServices;
using testing::TemporaryFolder;

class EndToEndThreads : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(service.Port(), 0) << "content-service did not start"; }
    Text Endpoint() const { return "http://127.0.0.1:" + std::to_string(service.Port()) + "/api.php"; }

    service_test::ServiceProcess service;
};

TEST_F(EndToEndThreads, ChineseArticleIsRewrittenInTwoPasses) {
    FakeWindowServices window;
    ProcessState state;
    const Text article = Utf8ToAnsi(u8"我们的文章很重要\r\n第二行内容");
    window.SetText(control::kSourceBox, article);
    window.SetText(control::kPassCountBox, "2");
    OnGenerateClicked(window, state, Endpoint());
    window.FinishWork();

    const Text result = window.TextOf(control::kResultBox);
    const Text report = window.TextOf(control::kReportBox);
    EXPECT_FALSE(result.empty());
    EXPECT_NE(result, article);  // the service changed something
    EXPECT_NE(Find(result, "\r\n"), -1) << "the line break comes back as CR LF";
    EXPECT_NE(Find(report, Utf8ToAnsi(u8"原创度")), -1) << AnsiToUtf8(report).Raw();
}

TEST_F(EndToEndThreads, BatchSavesWhatTheServiceAnsweredForEachFile) {
    TemporaryFolder in, out;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"一.txt", Utf8ToAnsi(u8"我们的文章很重要")},      // code page 936 content
        {"two.txt", "我们的文章很重要\r\nsecond line"},    // UTF-8 content
        {"empty.txt", ""},
    };
    std::vector<NativePath> paths;
    for (const auto& [name, bytes] : files) {
        in.Write(name, bytes);
        paths.push_back(in.NativeFile(name));
    }
    FakeWindowServices window;
    ProcessState state;
    window.fileDialogAnswers.push_back(paths);
    window.folderDialogAnswers.push_back(out.NativeFolder());
    OnImportFilesClicked(window, state);
    OnChooseSaveDirClicked(window, state);
    OnBatchProcessClicked(window, state, Endpoint());
    window.WaitForThreads();

    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        // An empty file is rewritten to nothing, which is not saved.
        ASSERT_EQ(out.Exists(name), !bytes.empty());
        if (bytes.empty()) continue;
        // The same upload once more, read directly: the service answers the same every time.
        JsonDocument document = JsonDocument::Create();
        ReadServiceResponse(UploadExchange(Endpoint(), BuildUploadBody(Utf8ToAnsi(Utf8View(name)), TextToBytes(bytes))),
                            document);
        const Text expected = document.GetText("str");
        document.Destroy();
        EXPECT_EQ(out.Read(name), expected);
        if (!bytes.empty()) {
            EXPECT_FALSE(expected.empty());
        }
    }
}

}  // namespace
}  // namespace seo
