/*
 * Tests drive the single-article rewrite flow through a fake window. The Generate helper fills the
 * source and pass-count boxes, clicks generate and lets the fake finish the background work. It
 * then clicks the status line and collects the result, report, caption and last message shown. A
 * CaptureServer stands in for the service: it records each raw request and answers through a
 * per-request callback, and NumberedAnswer makes each pass's answer distinct so the chain of
 * passes can be traced. The cases cover pass-count parsing, how each pass feeds back the previous
 * answer, the order of window calls, progress captions while the service is slow, answer decoding,
 * every failure cause and cancellation.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "encoding/code_page.h"
#include "generation/article_generation.h"
#include "generation/control_names.h"
#include "generation/service_protocol.h"
#include "generation/status_details.h"
#include "generation/system_texts.h"
#include "support/capture_server.h"
#include "support/fake_window_services.h"
#include "support/flow_test_support.h"

namespace seo {
namespace {

using testing::FakeWindowServices;

// Expected captions are written as UTF-8 literals and converted through Utf8ToAnsi so they compare
// byte for byte with what the window shows.
Text Gbk(const char8_t* utf8) { return Utf8ToAnsi(utf8); }

bool Contains(const Text& text, const Text& part) { return text.find(part) != Text::npos; }

// Answers pass n with str "pass<n>\\nline" (a backslash-n pair) and ck "report<n>".
std::string NumberedAnswer(const std::string&, int number) {
    // The server numbers requests from zero, while captions and answers count passes from one:
    // request 0 answers "pass1" and "report1".
    const std::string n = std::to_string(number + 1);
    // Four source backslashes become a JSON-escaped backslash, so the decoded str holds a literal
    // backslash before n. The tests expect the result box to turn that pair into CR LF, while the
    // next pass resends it untouched.
    return testing::JsonAnswer("pass" + n + "\\\\nline", "report" + n);
}

// The form body a pass sends for the given source text.
std::string BodyFor(const Text& source) {
    // The expected body is rebuilt with the same encoding and signing as the code under test, so
    // comparisons check which text was sent rather than fixed bytes.
    const Text payload = EncodePayload(source);
    return BuildRewriteBody(payload, SignPayload(payload));
}

// One run as the user sees it; requests stays empty unless the CaptureServer overload fills it.
struct GenerationRun {
    std::vector<std::string> requests;
    Text result;
    Text report;
    Text caption;
    Text details;  // what a click on the status line shows
};

// A click on the generate button, seen through to the run's end, then a click on the status line.
GenerationRun Generate(const Text& article, const Text& passes, const std::string& endpoint,
                       const ExchangeLimits& limits = {}) {
    // A fresh window and state per call, so no earlier run's captions, messages or limits leak in.
    FakeWindowServices window;
    ProcessState state;
    state.SetExchangeLimits(limits);
    window.SetText(control::kSourceBox, article);
    window.SetText(control::kPassCountBox, passes);
    // Both boxes start as "stale", which proves every run overwrites them, including with empty
    // text on failure.
    window.SetText(control::kResultBox, "stale");
    window.SetText(control::kReportBox, "stale");
    OnGenerateClicked(window, state, endpoint);
    // The button and boxes are only settled once the posted work has run to the end, so this must
    // come before any check.
    window.FinishWork();
    // The button must come back on every outcome, failures included.
    EXPECT_FALSE(window.IsDisabled(control::kGenerateButton));
    OnStatusClicked(window, state, endpoint);
    // The details are the last message box shown, or empty if the status click showed none.
    return {{}, window.TextOf(control::kResultBox), window.TextOf(control::kReportBox),
            window.TextOf(control::kStatusLabel), window.messages.empty() ? Text() : window.messages.back()};
}

GenerationRun Generate(const Text& article, const Text& passes, test::CaptureServer& server,
                       const ExchangeLimits& limits = {}) {
    // Requests are read only after the run, once every pass has reached the server.
    GenerationRun run = Generate(article, passes, server.Url("/api.php"), limits);
    run.requests = server.Requests();
    return run;
}

TEST(ArticleGeneration, PassCountDecidesHowManyRequests) {
    struct Case {
        Text passes;
        std::size_t requests;
    };
    // Parsing keeps a leading integer and ignores what follows: "2.9" and "2abc" give 2, and a
    // leading space or plus sign is accepted. Zero, negatives, letters and an empty box send
    // nothing.
    const Case cases[] = {
        {"1", 1}, {"3", 3}, {"0", 0}, {"-2", 0}, {"abc", 0}, {"", 0},
        {" 2", 2}, {"+2", 2}, {"2.9", 2}, {"2abc", 2}, {"\xA3\xB2", 2},  // full-width 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("pass count \"" + c.passes + "\"");
        test::CaptureServer server(&NumberedAnswer);
        const GenerationRun run = Generate("abc", c.passes, server);
        ASSERT_EQ(run.requests.size(), c.requests);
        const std::string last = std::to_string(c.requests);
        // With three requests the boxes show the third answer: "pass3\r\nline" and "report3".
        EXPECT_EQ(run.result, c.requests ? "pass" + last + "\r\nline" : "");
        EXPECT_EQ(run.report, c.requests ? "report" + last : "");
        // No request at all gets its own caption, and its details say that nothing was sent.
        if (c.requests == 0) {
            EXPECT_EQ(run.caption, Gbk(u8"处理次数无效"));
            EXPECT_TRUE(Contains(run.details, Gbk(u8"没有发送任何请求")));
        } else if (c.requests == 1) {
            EXPECT_EQ(run.caption, Gbk(u8"处理完成"));
        } else {
            // The pass count appears in the caption only when more than one pass ran.
            EXPECT_EQ(run.caption, Gbk(u8"处理完成，共 ") + last + Gbk(u8" 次"));
        }
    }
}

TEST(ArticleGeneration, EachPassSendsThePreviousAnswerSignedAnew) {
    test::CaptureServer server(&NumberedAnswer);
    // The article holds a CR LF, which checks how line breaks are sent on the first pass.
    const GenerationRun run = Generate("a\r\nb", "3", server);
    ASSERT_EQ(run.requests.size(), 3u);
    EXPECT_EQ(run.requests[0].substr(0, 19), "POST /api.php HTTP/");
    // The first pass sends the article with its CR LF already turned into a backslash-n pair.
    EXPECT_EQ(testing::RequestBody(run.requests[0]), BodyFor("a\\nb"));  // CR LF folded
    // A fixed literal pins the encoded str itself, independent of EncodePayload.
    EXPECT_EQ(testing::FormField(testing::RequestBody(run.requests[0]), "str"), "YVxuYg==");
    // Later passes carry the answer's str as it came, backslash-n pairs included.
    EXPECT_EQ(testing::RequestBody(run.requests[1]), BodyFor("pass1\\nline"));
    EXPECT_EQ(testing::RequestBody(run.requests[2]), BodyFor("pass2\\nline"));
    // Only the last pass's answer reaches the boxes.
    EXPECT_EQ(run.result, "pass3\r\nline");
    EXPECT_EQ(run.report, "report3");
}

TEST(ArticleGeneration, StepsRunInOrderAndTheWindowThreadOnlyStartsAndEnds) {
    test::CaptureServer server(&NumberedAnswer);
    FakeWindowServices window;
    ProcessState state;
    window.SetText(control::kSourceBox, "x");
    window.SetText(control::kPassCountBox, "1");
    // The work is not finished here, so window.calls holds only what the click did on the window
    // thread.
    OnGenerateClicked(window, state, server.Url("/api.php"));
    const auto name = [](std::string_view control) { return std::string(control); };
    // In order, the click disables the button, sets the busy caption, waits, clears the result
    // box, and reads the source and the pass count.
    const std::vector<std::string> atTheClick = {
        "disable " + name(control::kGenerateButton), "caption " + name(control::kStatusLabel), "wait 100 0",
        "set " + name(control::kResultBox),          "get " + name(control::kSourceBox),
        "get " + name(control::kPassCountBox),
    };
    EXPECT_EQ(window.calls, atTheClick);
    EXPECT_EQ(window.TextOf(control::kStatusLabel), texts::kBusyCaption);
    window.FinishWork();
    // After the work ends, the report is set before the result, then the caption, then the button
    // is enabled.
    std::vector<std::string> expected = atTheClick;
    for (const std::string& call : {"set " + name(control::kReportBox), "set " + name(control::kResultBox),
                                    "caption " + name(control::kStatusLabel), "enable " + name(control::kGenerateButton)}) {
        expected.push_back(call);
    }
    EXPECT_EQ(window.calls, expected);
    EXPECT_EQ(window.TextOf(control::kStatusLabel), Gbk(u8"处理完成"));
    // A successful run shows no message box.
    EXPECT_TRUE(window.messages.empty());
}

// The service answers late: meanwhile the window thread is free, the button is greyed out and
// a second click starts nothing; the status line follows the passes.
TEST(ArticleGeneration, LateServiceLeavesTheWindowFreeAndStartsNoSecondRun) {
    // A shared future lets every copy of the handler block on one release.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Every request blocks until release, so the first pass stays in flight while the test checks
    // the window.
    test::CaptureServer server([released](const std::string& request, int number) {
        released.wait();
        return NumberedAnswer(request, number);
    });
    FakeWindowServices window;
    ProcessState state;
    window.SetText(control::kSourceBox, "article");
    window.SetText(control::kPassCountBox, "3");
    const Text endpoint = server.Url("/api.php");
    OnGenerateClicked(window, state, endpoint);
    // Waiting for the first request guarantees the run has started before the second click.
    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_TRUE(window.IsDisabled(control::kGenerateButton));
    EXPECT_TRUE(state.Status().RunGoing());
    // If this click started a run, the server would see more than three requests at the end.
    OnGenerateClicked(window, state, endpoint);  // a click that slipped through
    // This runs the one posted progress update from the first pass.
    window.WaitAndRunPosted();                   // the first pass's progress
    EXPECT_EQ(window.TextOf(control::kStatusLabel), Gbk(u8"第 1/3 次处理中…"));
    OnStatusClicked(window, state, endpoint);  // nothing to tell while it runs
    EXPECT_TRUE(window.messages.empty());

    release.set_value();
    // Once released, the remaining passes go through without further waits.
    window.FinishWork();
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(window.TextOf(control::kResultBox), "pass3\r\nline");
    // captionHistory keeps every caption set, so the full order can be checked: busy, one per
    // pass, then done.
    const std::vector<Text> captions = window.captionHistory[std::string(control::kStatusLabel)];
    const std::vector<Text> expected = {texts::kBusyCaption, Gbk(u8"第 1/3 次处理中…"), Gbk(u8"第 2/3 次处理中…"),
                                        Gbk(u8"第 3/3 次处理中…"), Gbk(u8"处理完成，共 3 次")};
    EXPECT_EQ(captions, expected);
    EXPECT_FALSE(window.IsDisabled(control::kGenerateButton));
}

TEST(ArticleGeneration, ChineseAnswerShowsInCodePage936) {
    // 中文 and 原创 in UTF-8 inside the JSON answer.
    test::CaptureServer server(testing::JsonAnswer("\xE4\xB8\xAD\xE6\x96\x87\\\\n\xE5\x8E\x9F", "\xE5\x8E\x9F\xE5\x88\x9B 90%"));
    // The article is given already in the code page and goes out as UTF-8.
    const GenerationRun run = Generate("\xD6\xD0", "1", server);
    // The answer's UTF-8 is converted into the code page, and its backslash-n pair becomes CR LF.
    EXPECT_EQ(run.result, "\xD6\xD0\xCE\xC4\r\n\xD4\xAD");
    EXPECT_EQ(run.report, "\xD4\xAD\xB4\xB4 90%");
    EXPECT_EQ(testing::FormField(testing::RequestBody(run.requests.at(0)), "str"), "5Lit");  // UTF-8 of 中
}

// One answer written three ways that a service may produce; all must read the same.
TEST(ArticleGeneration, AnswersAsARealServiceWritesThemReadTheSame) {
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"raw characters", "{\"str\":\"\xE4\xB8\xAD/\xE6\x96\x87\",\"ck\":\"90%\"}"},
        {"escaped characters and slashes", "{\"str\":\"\\u4e2d\\/\\u6587\",\"ck\":\"90%\"}"},
        {"a byte-order mark in front", "\xEF\xBB\xBF{\"str\":\"\xE4\xB8\xAD/\xE6\x96\x87\",\"ck\":\"90%\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::CaptureServer server(test::HttpAnswer("200 OK", {}, c.body));
        const GenerationRun run = Generate("a", "1", server);
        EXPECT_EQ(run.result, "\xD6\xD0/\xCE\xC4");
        EXPECT_EQ(run.report, "90%");
        EXPECT_EQ(run.caption, Gbk(u8"处理完成"));
    }
}

TEST(ArticleGeneration, RealLineFeedsInTheAnswerStayAsTheyCame) {
    test::CaptureServer server(testing::JsonAnswer("x\\ny", "r"));  // a JSON \n: a real line feed
    // Only the two-character pair becomes CR LF; a line feed decoded from JSON stays a bare line
    // feed.
    EXPECT_EQ(Generate("a", "1", server).result, "x\ny");
}

// Whatever the answer lacks, the run says why, in the status line and in its details.
TEST(ArticleGeneration, AnswerWithoutATextSaysWhy) {
    // The sizeof - 1 below keeps the embedded NUL and drops only the terminator.
    const char withNul[] = "{\"str\":\"a\",\0\"ck\":\"b\"}";
    struct Case {
        const char* name;
        std::string answer;
        Text caption;
        std::vector<Text> inDetails;
    };
    // Each case checks the caption and the lines the details must contain. A message is read from
    // "message", "msg" or a lone "error" member. An error status with an unreadable body gets its
    // own caption.
    const Case cases[] = {
        {"an error page", test::HttpAnswer("200 OK", {}, "<html><body>502</body></html>"), Gbk(u8"处理失败：应答无法识别"),
         {Gbk(u8"应答的开头：<html><body>502</body></html>")}},
        {"a NUL inside the JSON", test::HttpAnswer("200 OK", {}, std::string(withNul, sizeof withNul - 1)),
         Gbk(u8"处理失败：应答无法识别"), {Gbk(u8"应答的开头：{\"str\":\"a\",")}},
        {"JSON without str", test::HttpAnswer("200 OK", {}, "{\"other\":1}"), Gbk(u8"处理失败：应答没有内容"), {}},
        {"an empty str", test::HttpAnswer("200 OK", {}, "{\"str\":\"\",\"ck\":\"x\"}"), Gbk(u8"处理失败：应答没有内容"), {}},
        {"a message under 403",
         test::HttpAnswer("403 Forbidden", {}, "{\"error\":\"forbidden\",\"message\":\"\xE7\xAD\xBE\xE5\x90\x8D\xE9\x94\x99\"}"),
         Gbk(u8"处理失败：服务返回错误"), {Gbk(u8"服务器的信息：签名错"), Gbk(u8"HTTP 状态：403")}},
        {"a quota under 429 in msg", test::HttpAnswer("429 Too Many Requests", {}, "{\"code\":7,\"msg\":\"quota used up\"}"),
         Gbk(u8"处理失败：服务返回错误"), {Gbk(u8"服务器的信息：quota used up"), Gbk(u8"HTTP 状态：429")}},
        {"an error member only", test::HttpAnswer("200 OK", {}, "{\"error\":\"bad sign\"}"), Gbk(u8"处理失败：服务返回错误"),
         {Gbk(u8"服务器的信息：bad sign")}},
        {"an error page under 503", test::HttpAnswer("503 Service Unavailable", {}, "down for maintenance"),
         Gbk(u8"处理失败：服务器出错"), {Gbk(u8"HTTP 状态：503"), Gbk(u8"应答的开头：down for maintenance")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::CaptureServer server(c.answer);
        const GenerationRun run = Generate("a", "1", server);
        EXPECT_EQ(run.result, "");
        EXPECT_EQ(run.report, "");
        EXPECT_EQ(run.caption, c.caption);
        for (const Text& part : c.inDetails) EXPECT_TRUE(Contains(run.details, part)) << run.details;
        // Every failure's details say the result box stays empty.
        EXPECT_TRUE(Contains(run.details, Gbk(u8"结果框保持为空")));
    }
}

TEST(ArticleGeneration, AnErrorStatusWithATextIsReadAsUsual) {
    // A 500 status with a readable str still counts as success.
    test::CaptureServer server(test::HttpAnswer("500 Internal Server Error", {}, "{\"str\":\"kept\",\"ck\":\"k\"}"));
    const GenerationRun run = Generate("a", "1", server);
    EXPECT_EQ(run.result, "kept");
    EXPECT_EQ(run.caption, Gbk(u8"处理完成"));
}

// A failed pass ends the run: nothing more is sent, and the boxes keep the pass before it.
TEST(ArticleGeneration, FailedPassEndsTheRunAndThePassBeforeItIsShown) {
    // The first request gets a normal answer and every later one is refused.
    test::CaptureServer server([](const std::string& request, int number) {
        if (number == 0) return NumberedAnswer(request, number);
        return test::HttpAnswer("429 Too Many Requests", {}, "{\"error\":\"quota\",\"message\":\"no more today\"}");
    });
    // Five passes were asked for, but the refusal on pass 2 stops the run, so only two requests go
    // out.
    const GenerationRun run = Generate("article", "5", server);
    EXPECT_EQ(run.requests.size(), 2u);
    EXPECT_EQ(run.result, "pass1\r\nline");
    EXPECT_EQ(run.report, "report1");
    // The caption names the failed pass; the details name the total and which pass the boxes show.
    EXPECT_EQ(run.caption, Gbk(u8"第2次失败：服务返回错误"));
    EXPECT_TRUE(Contains(run.details, Gbk(u8"第 2 次处理失败（共 5 次）")));
    EXPECT_TRUE(Contains(run.details, Gbk(u8"结果框显示的是第 1 次处理的结果")));
    EXPECT_TRUE(Contains(run.details, Gbk(u8"服务器的信息：no more today")));
}

// A caller that follows the passes hears of each as it starts and of its answer as it ends,
// the failed one included, and of none after it.
TEST(ArticleGeneration, PassesAreToldAsTheyStartAndEnd) {
    test::CaptureServer server([](const std::string& request, int number) {
        if (number == 0) return NumberedAnswer(request, number);
        return test::HttpAnswer("429 Too Many Requests", {}, "{\"error\":\"quota\",\"message\":\"no more today\"}");
    });
    std::vector<std::string> heard;
    ProcessState state;
    // RunPasses is called without a window: 3 passes over "article", with callbacks for each
    // pass's start and end.
    const RunOutcome outcome = RunPasses(
        server.Url("/api.php"), "article", 3, state.Exchange(),
        [&](int pass) { heard.push_back("start " + std::to_string(pass)); },
        [&](int pass, const ServiceAnswer& answer) {
            heard.push_back("end " + std::to_string(pass) + " " + std::string(CauseName(answer.cause)) + " " +
                            std::to_string(answer.httpStatus) + " " + answer.text + " " + answer.serviceMessage);
        });
    // A pass's text is the str exactly as received, with the backslash-n pair kept. The failed
    // pass reports status 429, an empty text and the service message, and pass 3 never starts.
    EXPECT_EQ(heard, (std::vector<std::string>{"start 1", "end 1 none 200 pass1\\nline ", "start 2",
                                               "end 2 service-message 429  no more today"}));
    // failedPass is the first failed pass, counted from 1; completedPasses counts the successes
    // before it.
    EXPECT_EQ(outcome.failedPass, 2);
    EXPECT_EQ(outcome.completedPasses, 1);
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST(ArticleGeneration, TransportFailuresAreToldApart) {
    std::string closedUrl;
    {
        // The scope ends the server, leaving a URL on which nothing listens.
        test::CaptureServer closed(std::string{});
        closedUrl = closed.Url("/api.php");
    }  // nothing listens there any more
    {
        // Two passes are asked for, but the unreachable first one ends the run.
        const GenerationRun run = Generate("a", "2", closedUrl);
        EXPECT_EQ(run.caption, Gbk(u8"第1次失败：无法连接服务器"));
        EXPECT_EQ(run.result, "");
    }
    struct Case {
        const char* name;
        std::string answer;
        test::CaptureOptions options;
        ExchangeLimits limits;
        Text caption;
    };
    // A 4096-character answer is longer than the 200-byte cut and the 1024-byte limit used below.
    const std::string big = testing::JsonAnswer(std::string(4096, 'x'), "r");
    // CaptureOptions shape how the server misbehaves; ExchangeLimits set the run's deadline or
    // answer cap.
    const Case cases[] = {
        {"closed without an answer", "", {.closeAfterAnswer = true}, {}, Gbk(u8"处理失败：应答不完整")},
        {"cut mid-answer", big, {.cutAfter = 200}, {}, Gbk(u8"处理失败：应答不完整")},
        {"silent past the deadline", big, {.silent = true}, {.deadline = std::chrono::milliseconds(300)},
         Gbk(u8"处理失败：等待应答超时")},
        {"trickled past the deadline", big, {.pieceSize = 2, .pieceDelayMs = 1000}, {.deadline = std::chrono::milliseconds(300)},
         Gbk(u8"处理失败：等待应答超时")},
        {"larger than the limit", big, {}, {.maxAnswerBytes = 1024}, Gbk(u8"处理失败：应答过大")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::CaptureServer server(c.answer, c.options);
        const GenerationRun run = Generate("a", "1", server, c.limits);
        EXPECT_EQ(run.caption, c.caption);
        // Each failure stops the run after its single request.
        EXPECT_EQ(run.requests.size(), 1u);
        EXPECT_EQ(run.result, "");
    }
}

TEST(ArticleGeneration, RedirectAwayFromTheServiceIsNotFollowed) {
    // A second server stands for another address that the redirect points to.
    test::CaptureServer internal(testing::JsonAnswer("internal page", "r"));
    for (const char* status : {"302 Found", "307 Temporary Redirect", "308 Permanent Redirect"}) {
        SCOPED_TRACE(status);
        test::CaptureServer service(test::HttpAnswer(status, {"Location: " + internal.Url("/admin")}, ""));
        const GenerationRun run = Generate("secret article", "2", service);
        // A redirect ends the run on pass 1, and its details show the redirect target with the
        // other server's port.
        EXPECT_EQ(run.requests.size(), 1u);
        EXPECT_EQ(run.caption, Gbk(u8"第1次失败：被转向其他地址"));
        EXPECT_TRUE(Contains(run.details, Gbk(u8"转向的地址：127.0.0.1:") + std::to_string(internal.Port())));
    }
    // No redirect was followed to the other server.
    EXPECT_TRUE(internal.Requests().empty());
}

TEST(ArticleGeneration, CharactersTheCodePageCannotCarryAreCounted) {
    // An emoji raw and one escaped, and a Korean syllable: three characters became "?".
    test::CaptureServer server(test::HttpAnswer(
        "200 OK", {}, "{\"str\":\"a\xF0\x9F\x98\x80 b\\ud83d\\ude00 \xED\x95\x9C\",\"ck\":\"r\"}"));
    const GenerationRun run = Generate("a", "1", server);
    // Each character the code page cannot carry becomes "?": the raw emoji, the escaped surrogate
    // pair (one character) and the Korean syllable.
    EXPECT_EQ(run.result, "a? b? ?");
    // The details count the replaced characters: 3 here.
    EXPECT_TRUE(Contains(run.details, Gbk(u8"有 3 个字符无法用 GBK 编码表示"))) << run.details;
}

TEST(ArticleGeneration, EndingTheProgramStopsAWaitingRun) {
    // The server never answers, so only cancelling can end the run.
    test::CaptureServer server("", test::CaptureOptions{.silent = true});
    FakeWindowServices window;
    ProcessState state;
    window.SetText(control::kSourceBox, "a");
    window.SetText(control::kPassCountBox, "3");
    OnGenerateClicked(window, state, server.Url("/api.php"));
    ASSERT_TRUE(server.WaitForRequests(1));
    // CancelWork ends the wait on the first pass, which lets FinishWork return.
    state.CancelWork();
    window.FinishWork();
    // No later pass is sent after the cancel.
    EXPECT_EQ(server.Requests().size(), 1u);
    // The result box keeps what the click left, which is empty.
    EXPECT_EQ(window.TextOf(control::kResultBox), "");
}

}  // namespace
}  // namespace seo
