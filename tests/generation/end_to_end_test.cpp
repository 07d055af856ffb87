/*
 * Runs the article and batch flows end to end against a content service started as its own
 * process, through a fake window that holds control texts, queued dialog answers, shown messages
 * and batch reports. The fixture starts one service per test and gives its loopback endpoint. The
 * parameterized suite starts the service with fault arguments, then runs the single-article flow
 * and the batch flow on the same window and ProcessState. It checks the status caption, the status
 * details, the result box and the saved files against each case's expected cause. A capture server
 * serves as the redirect target and must receive no request.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include "encoding/code_page.h"
#include "generation/article_generation.h"
#include "generation/batch_processing.h"
#include "generation/control_names.h"
#include "generation/service_exchange.h"
#include "generation/service_protocol.h"
#include "generation/status_details.h"
#include "http/connection_pool.h"
#include "support/capture_server.h"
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
    // An assertion in SetUp stops the test before any flow runs when the service reports port 0.
    void SetUp() override { ASSERT_NE(service.Port(), 0) << "content-service did not start"; }
    // Idle connections would hold the stand-in's stop for its keep-alive time.
    void TearDown() override { ReleaseIdleConnections(); }
    Text Endpoint() const { return "http://127.0.0.1:" + std::to_string(service.Port()) + "/api.php"; }

    service_test::ServiceProcess service;
};

TEST_F(EndToEndThreads, ChineseArticleIsRewrittenInTwoPasses) {
    FakeWindowServices window;
    ProcessState state;
    // The text is in the ANSI code page and holds a CR LF, so the test can check that line breaks
    // survive both passes.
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
    // The report must contain the given label in the ANSI code page; on failure the report is
    // printed as UTF-8 to be readable.
    EXPECT_NE(Find(report, Utf8ToAnsi(u8"原创度")), -1) << AnsiToUtf8(report).Raw();
}

TEST_F(EndToEndThreads, BatchSavesWhatTheServiceAnsweredForEachFile) {
    TemporaryFolder in, out;
    // The three files cover code-page-936 content under a non-ASCII name, UTF-8 content with a CR
    // LF, and an empty file.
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
    // Dialog answers are queued before the clicks: import takes the file list and choosing the
    // save folder takes the folder.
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
        // The expected text comes from the same upload sent directly, with the file name in the
        // ANSI code page and the file bytes unchanged.
        ReadServiceResponse(UploadExchange(Endpoint(), BuildUploadBody(Utf8ToAnsi(Utf8View(name)), TextToBytes(bytes))),
                            document);
        const Text expected = document.GetText("str");
        // The document is destroyed by hand once its text has been taken.
        document.Destroy();
        EXPECT_EQ(out.Read(name), expected);
        if (!bytes.empty()) {
            EXPECT_FALSE(expected.empty());
        }
    }
}

// The stand-in made far and failing, as a real service is: each flow says why it failed, in the
// same words, or reads the answer as it always did.
struct FarServiceCase {
    const char* name;
    // Passed to the service process; an argument equal to "ELSEWHERE" is replaced with the capture
    // server's endpoint.
    std::vector<std::string> arguments;
    // Set on the ProcessState before either flow runs, so both flows use these limits.
    ExchangeLimits limits;
    FailureCause cause;        // kNone: the run and every file succeed
    std::vector<Text> inDetails;  // what the run's details name
};

// Makes gtest print only the case name for a parameter.
void PrintTo(const FarServiceCase& c, std::ostream* out) { *out << c.name; }

class FarService : public ::testing::TestWithParam<FarServiceCase> {};

TEST_P(FarService, BothFlowsSayHowItEnded) {
    const FarServiceCase& c = GetParam();
    // Every request gets the same JSON answer. The test ends by checking that no request reached
    // it, so a redirect to this other endpoint is never followed.
    test::CaptureServer elsewhere(testing::JsonAnswer("internal page", ""));
    std::vector<std::string> arguments = c.arguments;
    for (std::string& argument : arguments) {
        if (argument == "ELSEWHERE") argument = "http://127.0.0.1:" + std::to_string(elsewhere.Port()) + "/api.php";
    }
    service_test::ServiceProcess service(arguments);
    ASSERT_NE(service.Port(), 0) << "content-service did not start";
    const Text endpoint = "http://127.0.0.1:" + std::to_string(service.Port()) + "/api.php";

    FakeWindowServices window;
    ProcessState state;
    state.SetExchangeLimits(c.limits);
    window.SetText(control::kSourceBox, Utf8ToAnsi(u8"我们的文章很重要"));
    window.SetText(control::kPassCountBox, "2");
    OnGenerateClicked(window, state, endpoint);
    window.FinishWork();
    const Text caption = window.TextOf(control::kStatusLabel);
    // The status click must show exactly one message, whose text holds the details of the run that
    // just ended.
    OnStatusClicked(window, state, endpoint);
    ASSERT_EQ(window.messages.size(), 1u);
    const Text details = window.messages[0];
    if (c.cause == FailureCause::kNone) {
        EXPECT_EQ(AnsiToUtf8(caption).Raw(), "处理完成，共 2 次");
        EXPECT_FALSE(window.TextOf(control::kResultBox).empty());
    } else {
        // A failing case ends in its first pass, so the caption is the first-pass failure prefix
        // followed by the short cause text. Both sides are compared as UTF-8 so that a mismatch
        // prints readably.
        EXPECT_EQ(AnsiToUtf8(caption).Raw(), AnsiToUtf8(Utf8ToAnsi(u8"第1次失败：") + ShortCauseText(c.cause)).Raw());
        EXPECT_EQ(window.TextOf(control::kResultBox), "");
    }
    for (const Text& part : c.inDetails) {
        EXPECT_NE(details.find(part), Text::npos) << AnsiToUtf8(details).Raw();
    }

    TemporaryFolder in, out;
    in.Write("a.txt", Utf8ToAnsi(u8"第一篇文章"));
    in.Write("b.txt", "second article");
    window.fileDialogAnswers.push_back({in.NativeFile("a.txt"), in.NativeFile("b.txt")});
    window.folderDialogAnswers.push_back(out.NativeFolder());
    OnImportFilesClicked(window, state);
    OnChooseSaveDirClicked(window, state);
    OnBatchProcessClicked(window, state, endpoint);
    window.FinishWork();
    OnStatusClicked(window, state, endpoint);
    if (c.cause == FailureCause::kNone) {
        // Arguments are (2, 0) on success and (0, 2) on failure, since every exchange in a case
        // meets the same fault.
        EXPECT_EQ(window.TextOf(control::kStatusLabel), BatchDoneCaption(2, 0));
        EXPECT_FALSE(out.Read("a.txt").empty());
    } else {
        EXPECT_EQ(window.TextOf(control::kStatusLabel), BatchDoneCaption(0, 2));
        ASSERT_EQ(window.batchReports.size(), 1u);
        for (const FileProblem& problem : window.batchReports[0].failed) {
            // rfind at position 0 returns 0 only when the reason begins with the short cause text.
            EXPECT_EQ(problem.reason.rfind(ShortCauseText(c.cause), 0), 0u) << AnsiToUtf8(problem.reason).Raw();
        }
        EXPECT_FALSE(out.Exists("a.txt"));
    }
    EXPECT_TRUE(elsewhere.Requests().empty());
    // Idle connections would hold the stand-in's stop for its keep-alive time.
    ReleaseIdleConnections();
}

// The first three cases must still succeed despite delay, escaped answers or a byte-order mark.
// The service-message cases expect the service's message and HTTP status in the details. The error
// page expects the status and the start of the answer. The trickle case needs a 2-second deadline
// to time out.
const FarServiceCase kFarServiceCases[] = {
    {"slow with jitter", {"--delay-ms", "100-400"}, {}, FailureCause::kNone, {}},
    {"escaped answers", {"--escape-unicode"}, {}, FailureCause::kNone, {}},
    {"a byte-order mark", {"--fault", "bom"}, {}, FailureCause::kNone, {}},
    {"forbidden", {"--fault", "forbidden"}, {}, FailureCause::kServiceMessage,
     {Utf8ToAnsi(u8"账户无权使用此接口"), Utf8ToAnsi(u8"HTTP 状态：403")}},
    {"quota, escaped", {"--fault", "quota", "--escape-unicode"}, {}, FailureCause::kServiceMessage,
     {Utf8ToAnsi(u8"今日调用次数已用完"), Utf8ToAnsi(u8"HTTP 状态：429")}},
    {"maintenance", {"--fault", "maintenance"}, {}, FailureCause::kServiceMessage,
     {Utf8ToAnsi(u8"系统维护中"), Utf8ToAnsi(u8"HTTP 状态：503")}},
    {"an error page", {"--fault", "not-json"}, {}, FailureCause::kHttpStatus,
     {Utf8ToAnsi(u8"HTTP 状态：502"), Utf8ToAnsi(u8"应答的开头：<!DOCTYPE html>")}},
    {"redirect elsewhere", {"--fault", "redirect", "--redirect-status", "307", "--redirect-to", "ELSEWHERE"}, {},
     FailureCause::kRedirectedElsewhere, {Utf8ToAnsi(u8"转向的地址：127.0.0.1:")}},
    {"trickled past the deadline", {"--fault", "trickle", "--huge-bytes", "1000000"},
     {.deadline = std::chrono::seconds(2)}, FailureCause::kAnswerTimeout, {}},
    {"a gibibyte answer", {"--fault", "huge", "--huge-bytes", "1073741824"}, {}, FailureCause::kTooLarge, {}},
};

// gtest allows only letters, digits and underscores in parameter names, so every other character
// becomes an underscore: "quota, escaped" becomes "quota__escaped".
INSTANTIATE_TEST_SUITE_P(EndToEnd, FarService, ::testing::ValuesIn(kFarServiceCases),
                         [](const ::testing::TestParamInfo<FarServiceCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c) {
                                 // The cast keeps std::isalnum from receiving a negative value for
                                 // non-ASCII bytes.
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace seo
