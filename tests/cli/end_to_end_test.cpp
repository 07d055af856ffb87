// The console program against the stand-in service (content-service, or content-service.exe in
// the Windows build): Chinese text in and out in the terminal's encoding, and a batch.
#include <gtest/gtest.h>

#include "cli/cli_test_support.h"
#include "generation/service_exchange.h"
#include "generation/service_protocol.h"
#include "http/connection_pool.h"
#include "json/json_document.h"
#include "support/service_process.h"
#include "text/text_ops.h"

#ifdef _WIN32
#include <windows.h>  // after libcurl's header, which brings the socket headers first
#endif

namespace seo::cli_test {
namespace {

using testing::TemporaryFolder;

class ConsoleEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(service.Port(), 0) << "content-service did not start"; }
    // Idle connections would hold the stand-in's stop for its keep-alive time.
    void TearDown() override { ReleaseIdleConnections(); }
    std::string Address() const { return "127.0.0.1:" + std::to_string(service.Port()); }
    Text Endpoint() const { return ServiceEndpointFor(Address()); }

    // The service's text for the body, asked directly: it answers the same every time.
    Text AnswerFor(const Bytes& answer) {
        JsonDocument document = JsonDocument::Create();
        ReadServiceResponse(answer, document);
        const Text text = document.GetText("str");
        document.Destroy();
        return text;
    }

    service_test::ServiceProcess service;
};

// What the program writes for a code page 936 text where standard output is not a terminal:
// UTF-8 and "\n" on Linux; code page 936 and CR LF on Windows, under the Chinese locale the
// tests run in.
std::string InTerminalEncoding(const Text& text) {
#ifdef _WIN32
    return text;
#else
    std::string lines;
    for (const char c : AnsiToUtf8(text).Raw()) {
        if (c != '\r') lines += c;
    }
    return lines;
#endif
}

TEST_F(ConsoleEndToEnd, ChineseArticleInAndOut) {
#ifdef _WIN32
    const UINT codePage = GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : GetACP();
    ASSERT_EQ(codePage, 936u) << "the tests run under a Chinese locale (LANG=zh_CN.UTF-8)";
#endif
    const Text article = Gbk(u8"我们的文章很重要\r\n第二行内容");
    const Text payload = EncodePayload(FoldLineBreaks(article));
    const Text expected = UnfoldLineBreaks(AnswerFor(RewriteExchange(Endpoint(), BuildRewriteBody(payload, SignPayload(payload)))));
    ASSERT_NE(expected, FoldLineBreaks(article)) << "the stand-in changed nothing";

    struct Case {
        const char* name;
        std::string bytes;
        bool fromStandardInput;
    };
    const Case cases[] = {
        {"a UTF-8 file", "我们的文章很重要\n第二行内容", false},
        {"code page 936 on standard input", article, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        folder.Write("article.txt", c.bytes);
        std::vector<std::string> arguments{"--service", Address(), "rewrite", "--report", folder.File("report.txt")};
        if (!c.fromStandardInput) arguments.push_back(folder.File("article.txt"));
        const ConsoleChild::Result result = RunConsole(arguments, c.fromStandardInput ? c.bytes : std::string());
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.rawOutput, InTerminalEncoding(expected));
        EXPECT_TRUE(Contains(folder.Read("report.txt"), InTerminalEncoding(Gbk(u8"原创度")))) << folder.Read("report.txt");
    }
}

TEST_F(ConsoleEndToEnd, BatchSavesWhatTheServiceAnsweredForEachFile) {
    TemporaryFolder in, out;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"一.txt", Gbk(u8"我们的文章很重要")},
        {"two.txt", "我们的文章很重要\r\nsecond line"},
        {"three.txt", "SEO content"},
    };
    for (const auto& [name, bytes] : files) in.Write(name, bytes);
    const ConsoleChild::Result result = RunConsole({"--service", Address(), "batch", "--out", out.Path(), in.Path()});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(Contains(result.errors, "批量处理完成：成功 3，失败 0")) << result.errors;
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const Text expected =
            AnswerFor(UploadExchange(Endpoint(), BuildUploadBody(Utf8ToAnsi(Utf8View(name)), TextToBytes(bytes))));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(out.Read(name), expected);
    }
}

// The stand-in made slow and failing, as the real service is at times: every third request is
// refused for the day's quota, the others come late.
TEST(ConsoleFarService, SlowAndFailingServiceIsToldFileByFile) {
    service_test::ServiceProcess service({"--delay-ms", "50-300", "--fault", "quota", "--fault-every", "3"});
    ASSERT_NE(service.Port(), 0);
    TemporaryFolder in, out;
    for (int i = 1; i <= 6; ++i) in.Write("f" + std::to_string(i) + ".txt", "article " + std::to_string(i));
    const ConsoleChild::Result result = RunConsole({"--service", "127.0.0.1:" + std::to_string(service.Port()), "batch",
                                                    "--jobs", "1", "--out", out.Path(), in.Path()});
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_TRUE(Contains(result.errors, "批量处理完成：成功 4，失败 2")) << result.errors;
    EXPECT_TRUE(Contains(result.errors, "服务返回错误：今日调用次数已用完，请明天再试")) << result.errors;
}

}  // namespace
}  // namespace seo::cli_test
