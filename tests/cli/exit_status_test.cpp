// What the exit status tells a script, and what standard error says alongside.
#include <gtest/gtest.h>

#include "cli/cli_test_support.h"

namespace seo::cli_test {
namespace {

using testing::TemporaryFolder;

// Answers no text, with the service's own message, for the file "bad.txt" and for a rewrite's
// second pass; echoes the rest.
std::string PickyAnswer(const std::string& request, int number) {
    // The body alone decides the answer: an upload carries a file name and a rewrite's body has
    // none, so an empty name marks a rewrite pass.
    const std::string body = testing::RequestBody(request);
    const bool upload = !testing::UploadedFileName(body).empty();
    // number counts from zero here: the "a failed pass" case expects two requests and an error for
    // pass 2, so number 1 is the second pass. Later passes fall through to the echo again.
    if ((upload && testing::UploadedFileName(body) == "bad.txt") || (!upload && number == 1)) {
        return test::HttpAnswer("403 Forbidden", {"Content-Type: application/json"},
                                "{\"error\":\"forbidden\",\"message\":\"\xE8\xB4\xA6\xE6\x88\xB7\xE6\x97\xA0\xE6\x9D\x83\"}");
    }
    return EchoAnswer(request, number);
}

// One run of the program: its arguments with placeholders still in them, what it is fed, and what
// the test expects back.
struct StatusCase {
    const char* name;
    std::vector<std::string> arguments;  // {service}, {in} and {out} stand for the test's own
    std::string input;                    // standard input
    int status;
    std::size_t requests;  // that reached the service
    std::string inErrors;  // part of standard error, UTF-8
};

// The statuses checked: 0 when all went well, 1 when a file or a pass failed, 3 when the service
// cannot be reached, and 2 for bad usage or input. A status 2 run sends no request and prints
// nothing on standard output.
TEST(ConsoleExitStatus, TellsTheScriptHowItEnded) {
    const std::string forbidden = "服务返回错误：账户无权";
    const StatusCase cases[] = {
        {"all good: an article", {"--service", "{service}", "rewrite", "{in}/a.txt"}, "", 0, 1, ""},
        {"all good: a batch", {"--service", "{service}", "batch", "--out", "{out}", "{in}/a.txt", "{in}/b.txt"}, "", 0, 2,
         "批量处理完成：成功 2，失败 0"},
        {"one failed file",
         {"--service", "{service}", "batch", "--out", "{out}", "{in}/a.txt", "{in}/bad.txt"}, "", 1, 2,
         "failed {in}/bad.txt: " + forbidden},
        {"a failed pass", {"--service", "{service}", "rewrite", "--passes", "3", "{in}/a.txt"}, "", 1, 2,
         "第2次失败：服务返回错误"},
        {"unreachable: an article", {"--service", "{closed}", "rewrite", "{in}/a.txt"}, "", 3, 0, "无法连接服务器"},
        {"unreachable: a batch", {"--service", "{closed}", "batch", "--out", "{out}", "{in}"}, "", 3, 0,
         "批量处理完成：成功 0，失败 4"},
        {"bad option", {"--service", "{service}", "rewrite", "--bogus", "{in}/a.txt"}, "", 2, 0, "--bogus"},
        {"no such command", {"--service", "{service}", "rewritten"}, "", 2, 0, "unknown command \"rewritten\""},
        {"a pass count of 0", {"--service", "{service}", "rewrite", "--passes", "0", "{in}/a.txt"}, "", 2, 0, "--passes"},
        {"a batch without --out", {"--service", "{service}", "batch", "{in}/a.txt"}, "", 2, 0, "--out"},
        {"a batch of nothing", {"--service", "{service}", "batch", "--out", "{out}"}, "", 2, 0, "nothing"},
        {"a service that is no host", {"--service", "http://x/", "rewrite", "{in}/a.txt"}, "", 2, 0, "--service"},
        {"missing input file", {"--service", "{service}", "rewrite", "{in}/missing.txt"}, "", 2, 0, "no such file"},
        {"missing batch path",
         {"--service", "{service}", "batch", "--out", "{out}", "{in}/a.txt", "{in}/missing.txt"}, "", 2, 0,
         "{in}/missing.txt\": no such file or folder"},
        {"empty input file", {"--service", "{service}", "rewrite", "{in}/empty.txt"}, "", 2, 0, "empty"},
        {"empty standard input", {"--service", "{service}", "rewrite"}, "", 2, 0, "empty"},
        {"a folder as the article", {"--service", "{service}", "rewrite", "{in}"}, "", 2, 0, "folder"},
    };
    // bad.txt is the name PickyAnswer refuses, and empty.txt feeds the empty-input case.
    // "unreachable: a batch" walks the whole folder and counts four failures, one for each file
    // written here.
    TemporaryFolder in;
    in.Write("a.txt", "alpha");
    in.Write("b.txt", "beta");
    in.Write("bad.txt", "gamma");
    in.Write("empty.txt", "");
    const std::string closed = ClosedAddress();
    // Each placeholder is replaced wherever it occurs. The expected error text goes through the
    // same filling, so a message that quotes a path matches the temporary folder's real name.
    const auto fill = [&](std::string text, const std::string& service, const std::string& out) {
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{service}", service},
                                         {"{closed}", closed}, {"{in}", in.Path()}, {"{out}", out}}) {
            // The search resumes past the inserted value, so a value that itself contains the key
            // is not rewritten again and the loop ends.
            for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
                text.replace(at, key.size(), value);
            }
        }
        return text;
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case, so its request count covers only that case.
        test::CaptureServer server(&PickyAnswer);
        TemporaryFolder out;
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments) arguments.push_back(fill(argument, server.Address(), out.Path()));
        const ConsoleChild::Result result = RunConsole(arguments, c.input);
        EXPECT_EQ(result.status, c.status) << result.errors;
        EXPECT_EQ(server.Requests().size(), c.requests);
        EXPECT_TRUE(Contains(result.errors, fill(c.inErrors, server.Address(), out.Path()))) << result.errors;
        // Usage and input errors must leave standard output empty.
        if (c.status == 2) {
            EXPECT_TRUE(result.output.empty()) << result.output;
        }
    }
}

}  // namespace
}  // namespace seo::cli_test
