// The program's main job in the real Win32 window against the stand-in service (on loopback,
// started beside the test by with-service): the generate button, the three batch buttons, and
// the end of the program while batch workers still wait.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "generation/control_names.h"
#include "generation/service_exchange.h"
#include "generation/service_protocol.h"
#include "json/json_document.h"
#include "win32/program_main.h"
#include "win32/wide_text.h"
#include "flow_helpers.h"
#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

class WindowFlows : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = Environment(L"SEO_TEST_SERVICE_HOST");
        ASSERT_FALSE(host_.empty()) << "run under tests/win32/with-service";
        window_ = std::make_unique<WindowUnderTest>(TestSettings(host_));
    }

    std::string host_;
    std::unique_ptr<WindowUnderTest> window_;
};

TEST_F(WindowFlows, GenerateRewritesThePastedArticleAndShowsTheReport) {
    const std::wstring article = L"我们的文章很重要\r\n第二行内容";
    ::SetWindowTextW(window_->Control(control::kSourceBox), article.c_str());
    ::SetWindowTextW(window_->Control(control::kPassCountBox), L"2");
    window_->Click(control::kGenerateButton);
    // The passes run on a worker; the window shows their end.
    ASSERT_TRUE(PumpUntil([&] { return window_->TextOf(control::kStatusLabel) == L"处理完成，共 2 次"; }))
        << WideToUtf8(window_->TextOf(control::kStatusLabel));
    EXPECT_TRUE(::IsWindowEnabled(window_->Control(control::kGenerateButton)));
    const std::wstring result = window_->TextOf(control::kResultBox);
    ASSERT_FALSE(result.empty()) << "no rewritten text";
    EXPECT_NE(result, article);
    EXPECT_EQ(result.find(L"\r\n"), result.rfind(L"\r\n")) << "one line break, as sent";
    EXPECT_NE(result.find(L"\r\n"), std::wstring::npos);
    EXPECT_NE(window_->TextOf(control::kReportBox).find(L"原创度"), std::wstring::npos);
}

TEST_F(WindowFlows, BatchSavesWhatTheServiceAnsweredForEachFile) {
    TemporaryFolder in, out;
    const std::wstring names[] = {L"一.txt", L"two.txt", L"three.txt"};
    std::vector<std::wstring> chosen;
    for (const std::wstring& name : names) {
        WriteBytes(in.File(name), "\xE6\x88\x91\xE4\xBB\xAC\xE7\x9A\x84\xE6\x96\x87\xE7\xAB\xA0 " + WideToUtf8(name) + "\r\n");
        chosen.push_back(in.File(name));
    }
    window_->Dialogs().fileAnswers.push_back(chosen);
    window_->Dialogs().folderAnswers.push_back(out.Path());
    window_->Click(control::kImportFilesButton);
    window_->Click(control::kChooseSaveDirButton);
    window_->Click(control::kBatchProcessButton);
    EXPECT_EQ(window_->TextOf(control::kStatusLabel), L"批量处理中：0/3");
    // The workers' counts reach the label through the window's own loop.
    ASSERT_TRUE(PumpUntil([&] { return window_->TextOf(control::kStatusLabel) == L"批量处理完成：成功 3，失败 0"; }))
        << WideToUtf8(window_->TextOf(control::kStatusLabel));
    EXPECT_EQ(out.Names().size(), 3u);
    const Text endpoint = ServiceEndpointFor(host_);
    for (const std::wstring& name : names) {
        SCOPED_TRACE(WideToUtf8(name));
        // The same upload once more, read directly: the service answers the same every time.
        JsonDocument document = JsonDocument::Create();
        ReadServiceResponse(UploadExchange(endpoint, BuildUploadBody(WideToText(name), ReadBytes(in.File(name)))),
                            document);
        const Text expected = document.GetText("str");
        document.Destroy();
        ASSERT_FALSE(expected.empty());
        const Bytes saved = ReadBytes(out.File(name));
        EXPECT_EQ(std::string(saved.begin(), saved.end()), expected);
    }
    EXPECT_TRUE(window_->Dialogs().messages.empty());
}

constexpr int kSilentFiles = 20;

// The child: files imported, the batch started against a service that never answers, then, once
// the service holds every upload, the window closed (the question answered "退出") and the
// program ended the way the real one ends, while every worker still waits.
int CloseWhileWorkersWait() {
    const std::wstring in = WideEnvironment(L"SEO_TEST_INPUT");
    const std::wstring out = WideEnvironment(L"SEO_TEST_OUTPUT");
    const std::wstring log = WideEnvironment(L"SEO_TEST_SILENT_LOG");
    WindowUnderTest window(TestSettings(Environment(L"SEO_TEST_SILENT_HOST")));
    std::vector<std::wstring> files;
    for (int i = 0; i < kSilentFiles; ++i) files.push_back(in + L"\\f" + std::to_wstring(i) + L".txt");
    window.Dialogs().fileAnswers.push_back(files);
    window.Dialogs().folderAnswers.push_back(out);
    window.Click(control::kImportFilesButton);
    window.Click(control::kChooseSaveDirButton);
    // Other tests of the run hold requests at the same service.
    const std::size_t before = CountLines(log);
    window.Click(control::kBatchProcessButton);
    const auto uploadsHeld = [&log, before] { return CountLines(log) >= before + kSilentFiles; };
    if (!PumpUntil(uploadsHeld)) return 3;
    // The batch going, closing asks first: "退出".
    window.Dialogs().exitAnswers.push_back(true);
    ::SendMessageW(window.Window().Handle(), WM_CLOSE, 0, 0);
    if (window.Dialogs().exitQuestions != 1 || window.Window().Handle() != nullptr) return 4;
    EndProgram(0);
}
const ChildRoutineRegistration kCloseWhileWorkersWait("close-while-workers-wait", &CloseWhileWorkersWait);

TEST(WindowExit, ClosingWhileWorkersWaitEndsAtOnceAndWritesNothing) {
    ASSERT_FALSE(Environment(L"SEO_TEST_SILENT_HOST").empty()) << "run under tests/win32/with-service";
    TemporaryFolder in, out;
    for (int i = 0; i < kSilentFiles; ++i) WriteBytes(in.File(L"f" + std::to_wstring(i) + L".txt"), "text");
    ::SetEnvironmentVariableW(L"SEO_TEST_INPUT", in.Path().c_str());
    ::SetEnvironmentVariableW(L"SEO_TEST_OUTPUT", out.Path().c_str());
    EXPECT_EQ(RunChildRoutine("close-while-workers-wait"), 0);
    EXPECT_TRUE(out.Names().empty()) << "a worker wrote its file after the end";
}

}  // namespace
}  // namespace seo::win32::testing
