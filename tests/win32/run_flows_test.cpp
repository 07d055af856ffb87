// A generation run in the real window against a service that is far away: the stand-in made
// slow, where the window stays free while the passes wait, and services that fail in their
// own ways, where the status line says why and a click on it tells the whole reason.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "generation/control_names.h"
#include "support/capture_server.h"
#include "win32/message_loop.h"
#include "win32/wide_text.h"
#include "flow_helpers.h"
#include "window_fixture.h"
#include "window_probe.h"

namespace seo::win32::testing {
namespace {

// Gives the box focus, puts the caret after its current text, then posts one WM_CHAR per character
// (lParam 1 is a repeat count of one), so the text arrives as queued keyboard input. Posted
// characters change nothing until DispatchPendingMessages runs them, so the box's text is complete
// only when this returns.
void Type(HWND box, const std::wstring& text) {
    ::SetFocus(box);
    // EM_SETSEL with start and end both at the text length leaves an empty selection at the end,
    // so typed text is appended rather than replacing anything; the source box check below expects
    // the new text after the old.
    const int end = ::GetWindowTextLengthW(box);
    ::SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(end), end);
    for (wchar_t c : text) ::PostMessageW(box, WM_CHAR, c, 1);
    DispatchPendingMessages();
}

// IsWindowEnabled returns a BOOL, so comparing with FALSE gives a plain bool that EXPECT_TRUE and
// EXPECT_FALSE print cleanly.
bool Enabled(HWND control) { return ::IsWindowEnabled(control) != FALSE; }

// The slow service holds every answer until this file exists.
void ReleaseHeldAnswers() {
    // The release is the existence of an empty file at the path the environment names.
    // CREATE_ALWAYS also succeeds when the file is already there. An ASSERT failure here only
    // returns from this helper, not from the calling test.
    const std::wstring path = WideEnvironment(L"SEO_TEST_SLOW_RELEASE");
    ASSERT_FALSE(path.empty()) << "run under tests/win32/with-service";
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
}

// The stand-in holds each request for 3 s before it answers, and until the test releases it
// (with-service).
class WindowSlowService : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so the window is never built against an empty
    // host. Only the host is checked; an empty log path would make the line counts meaningless.
    void SetUp() override {
        host_ = Environment(L"SEO_TEST_SLOW_HOST");
        log_ = WideEnvironment(L"SEO_TEST_SLOW_LOG");
        ASSERT_FALSE(host_.empty()) << "run under tests/win32/with-service";
        window_ = std::make_unique<WindowUnderTest>(TestSettings(host_));
    }

    std::string host_;
    std::wstring log_;
    std::unique_ptr<WindowUnderTest> window_;
};

// The first pass is held at the service while the test switches pages, types and clicks the greyed
// button, and only then releases it. Every check before the release is therefore made while a
// request is outstanding.
TEST_F(WindowSlowService, ThreePassesLeaveTheWindowFreeAndShowEachPass) {
    WindowUnderTest& w = *window_;
    HWND generate = w.Control(control::kGenerateButton);
    HWND status = w.Control(control::kStatusLabel);
    HWND tabs = w.Window().TabControl();
    CaptionRecorder captions(status);
    // A baseline, because the log may already hold lines from other tests run against the same
    // service.
    const std::size_t before = CountLines(log_);
    ::SetWindowTextW(w.Control(control::kSourceBox), L"我们的文章很重要");
    ::SetWindowTextW(w.Control(control::kPassCountBox), L"3");
    w.Click(control::kGenerateButton);
    // Click returns before any answer could arrive, so a greyed button shows that the run goes on
    // after the click's handling instead of inside it.
    EXPECT_FALSE(Enabled(generate)) << "the run ended before the click returned";
    // The probe is started after the click and stopped once the run ends, so its counts cover only
    // the time the passes wait.
    WindowProbe probe(w.Window().Handle());

    // While the first pass waits at the service (held there until the test lets it answer): the
    // page switch, typing and a click on the greyed-out button, then a look that it still waits.
    const std::wstring caption = L"第 1/3 次处理中…";
    // Both conditions are needed: the first request has reached the service and the caption has
    // moved to pass 1 of 3. Since the answer is held, this state stays put for the checks that
    // follow.
    ASSERT_TRUE(PumpUntil([&] { return CountLines(log_) >= before + 1 && WindowTextOf(status) == caption; }));
    EXPECT_TRUE(Screenshot(w.Window().Handle(), L"screenshot-win32-status-pass.png"));

    w.ClickTab(1);
    HWND usage = w.Control(control::kUsageBox);
    EXPECT_TRUE(PumpUntil([&] {
        // GetUpdateRect returning false for both windows means no paint is pending, so the usage
        // page has been drawn and not just made visible.
        return TabCtrl_GetCurSel(tabs) == 1 && ::IsWindowVisible(usage) && !::GetUpdateRect(tabs, nullptr, FALSE) &&
               !::GetUpdateRect(usage, nullptr, FALSE);
    })) << "the usage page was not shown and painted";
    EXPECT_TRUE(Screenshot(w.Window().Handle(), L"screenshot-win32-run-usage-page.png"));
    w.ClickTab(0);
    EXPECT_TRUE(PumpUntil([&] { return TabCtrl_GetCurSel(tabs) == 0 && ::IsWindowVisible(status); }));

    HWND source = w.Control(control::kSourceBox);
    Type(source, L"，等待时补充");
    EXPECT_EQ(WindowTextOf(source), L"我们的文章很重要，等待时补充");
    HWND passes = w.Control(control::kPassCountBox);
    ::SetWindowTextW(passes, L"");
    // The pass count is changed to 7 mid-run, but the done caption and the request count below
    // still say 3, so the run keeps the count it read when it started.
    Type(passes, L"7");
    EXPECT_EQ(WindowTextOf(passes), L"7");

    EXPECT_FALSE(Enabled(generate));
    ::SendMessageW(generate, BM_CLICK, 0, 0);  // starts nothing: counted at the service below
    DispatchPendingMessages();
    EXPECT_FALSE(Enabled(generate));
    EXPECT_EQ(CountLines(log_), before + 1);
    EXPECT_EQ(WindowTextOf(status), caption);
    // The release comes only after all the checks made while waiting.
    ReleaseHeldAnswers();

    // The button is enabled again only when the run has ended, so this is the wait for all three
    // passes.
    ASSERT_TRUE(PumpUntil([&] { return Enabled(generate); }));
    probe.Stop();
    EXPECT_EQ(WindowTextOf(status), L"处理完成，共 3 次");
    EXPECT_EQ(CountLines(log_) - before, 3u) << "one request a pass, and none for the click on the greyed button";
    EXPECT_FALSE(w.TextOf(control::kResultBox).empty());
    EXPECT_NE(w.TextOf(control::kReportBox).find(L"原创度"), std::wstring::npos);
    // The recorder keeps every caption the status line showed: the busy caption first, then one
    // per pass, then the done caption.
    EXPECT_EQ(captions.Captions(), (std::vector<std::wstring>{L"内容正在处理，请稍后！", L"第 1/3 次处理中…",
                                                              L"第 2/3 次处理中…", L"第 3/3 次处理中…",
                                                              L"处理完成，共 3 次"}));
    EXPECT_TRUE(Screenshot(w.Window().Handle(), L"screenshot-win32-status-done.png"));
    EXPECT_GT(probe.Answered(), 0);
    EXPECT_EQ(probe.Unanswered(), 0) << "the window did not answer for " << WindowProbe::kNotRespondingMilliseconds << " ms";
    std::printf("probe: %d answers while the run waited, the longest after %lu ms\n", probe.Answered(),
                static_cast<unsigned long>(probe.LongestMilliseconds()));
}

// The run is held by a service that never answers, and is ended by cancelling the work from the
// window's state rather than by an answer.
TEST(WindowSilentService, TheBusyCaptionStaysUntilTheRunEnds) {
    // A service that never answers holds the run as long as the test wants; cutting its
    // transfer, as the program's end does, ends it.
    const std::wstring log = WideEnvironment(L"SEO_TEST_SILENT_LOG");
    ASSERT_FALSE(log.empty()) << "run under tests/win32/with-service";
    WindowUnderTest w(TestSettings(Environment(L"SEO_TEST_SILENT_HOST")));
    HWND status = w.Control(control::kStatusLabel);
    HWND generate = w.Control(control::kGenerateButton);
    const std::size_t before = CountLines(log);
    ::SetWindowTextW(w.Control(control::kSourceBox), L"我们的文章");
    w.Click(control::kGenerateButton);
    // Waiting for a logged request guarantees the run is in flight before the caption and button
    // are checked.
    ASSERT_TRUE(PumpUntil([&] { return CountLines(log) > before; }));
    EXPECT_EQ(WindowTextOf(status), L"内容正在处理，请稍后！");
    EXPECT_FALSE(Enabled(generate));
    EXPECT_TRUE(Screenshot(w.Window().Handle(), L"screenshot-win32-status-busy.png"));
    // While the run goes, the status line shows no hand cursor and a click on it opens no message,
    // unlike after the failures below.
    EXPECT_FALSE(ShowsHandCursor(status)) << "nothing to show while the run goes";
    ClickLabel(status);
    EXPECT_TRUE(w.Dialogs().messages.empty());

    w.State().CancelWork();
    ASSERT_TRUE(PumpUntil([&] { return Enabled(generate); }));
    EXPECT_EQ(WindowTextOf(status), L"处理失败：已取消");
    EXPECT_TRUE(Screenshot(w.Window().Handle(), L"screenshot-win32-status-cancelled.png"));
}

// One failure scenario: what the service answers, what goes in the pass-count box, the caption
// expected afterwards, and substrings the reason box must contain. A null resultBox skips the
// result-box check.
struct FailureCase {
    const char* name;
    // The service's answers in turn; empty: nothing listens.
    std::vector<std::string> answers;
    const wchar_t* passCount;
    const wchar_t* caption;
    std::vector<std::wstring> reasonParts;  // what the click's message says, among other things
    const wchar_t* resultBox;               // nullptr: not empty
};

// Wraps a JSON body in an HTTP answer with a UTF-8 JSON content type.
std::string JsonAnswer(const std::string& status, const std::string& body) {
    return test::HttpAnswer(status, {"Content-Type: application/json; charset=utf-8"}, body);
}

// The answer a good pass gets; the second-pass case returns it first so that the result box keeps
// the first pass's text.
const std::string kGoodAnswer = JsonAnswer("200 OK", R"({"str":"第一次改写的文章","ck":"原创度 91%"})");

std::vector<FailureCase> FailureCases() {
    return {
        {"unreachable", {}, L"1", L"处理失败：无法连接服务器",
         {L"第 1 次处理失败（共 1 次）。", L"无法连接到服务器", L"没有得到改写结果"}, L""},
        {"service-message",
         {JsonAnswer("403 Forbidden", R"({"error":"forbidden","message":"今日额度已用完，请明天再试"})")}, L"1",
         L"处理失败：服务返回错误",
         {L"服务器返回了错误信息。", L"HTTP 状态：403", L"服务器的信息：今日额度已用完，请明天再试"}, L""},
        {"not-json", {test::HttpAnswer("200 OK", {"Content-Type: text/html"}, "<html><body>502 Bad Gateway</body></html>")},
         L"1", L"处理失败：应答无法识别", {L"不是可以识别的 JSON", L"应答的开头：<html><body>502 Bad Gateway"}, L""},
        {"second-pass",
         {kGoodAnswer, JsonAnswer("429 Too Many Requests", R"({"error":"quota","message":"请求过于频繁"})")}, L"2",
         L"第2次失败：服务返回错误",
         {L"第 2 次处理失败（共 2 次）。", L"服务器的信息：请求过于频繁", L"结果框显示的是第 1 次处理的结果。"},
         L"第一次改写的文章"},
        {"bad-pass-count", {}, L"abc", L"处理次数无效", {L"请填写 1 或更大的整数", L"现在填写的是“abc”"}, L""},
    };
}

TEST(WindowFailures, EachFailureSaysWhyAndAClickOnItTellsTheWholeReason) {
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<test::CaptureServer> server;
        // Loopback port 1, where nothing listens; kept for cases with no answers, so that a
        // connection attempt fails.
        std::string host = "127.0.0.1:1";  // nothing listens there
        if (!c.answers.empty()) {
            // The server answers by request number, cycling through the list. The answers are
            // captured by copy, so the handler does not depend on the loop variable.
            server = std::make_unique<test::CaptureServer>([answers = c.answers](const std::string&, int number) {
                return answers[static_cast<std::size_t>(number) % answers.size()];
            });
            host = server->Address();
        }
        WindowUnderTest w(TestSettings(host));
        HWND status = w.Control(control::kStatusLabel);
        ::SetWindowTextW(w.Control(control::kSourceBox), L"我们的文章很重要");
        ::SetWindowTextW(w.Control(control::kPassCountBox), c.passCount);
        w.Click(control::kGenerateButton);
        // The button coming back on marks the run's end; for the bad pass count it comes back
        // without any request made.
        ASSERT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(w.Control(control::kGenerateButton)); }));
        EXPECT_EQ(WindowTextOf(status), c.caption);
        if (c.resultBox) {
            EXPECT_EQ(w.TextOf(control::kResultBox), c.resultBox);
        }
        EXPECT_TRUE(Screenshot(w.Window().Handle(), L"screenshot-win32-status-" + Utf8ToWide(c.name) + L".png"));
        // Once a failure is shown, the hand cursor marks the status line as clickable for the
        // reason.
        EXPECT_TRUE(ShowsHandCursor(status));

        std::wstring title, text;
        // Real message boxes are needed so the handler can read the box's title and static texts
        // and post IDOK to close it.
        w.Dialogs().realMessageBoxes = true;
        WhenModalOpens(w, [&](HWND box) {
            title = WindowTextOf(box);
            text = StaticTextsOf(box);
            EXPECT_TRUE(Screenshot(box, L"screenshot-win32-reason-" + Utf8ToWide(c.name) + L".png"));
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        ClickLabel(status);
        EXPECT_EQ(title, L"信息：");
        for (const std::wstring& part : c.reasonParts) {
            EXPECT_NE(text.find(part), std::wstring::npos) << WideToUtf8(part) << " not in " << WideToUtf8(text);
        }
        if (server) {
            // One request per listed answer: for the second-pass case, two requests and no third.
            EXPECT_EQ(server->Requests().size(), c.answers.size());
        }
    }
}

}  // namespace
}  // namespace seo::win32::testing
