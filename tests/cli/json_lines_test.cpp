// --json: one object a line, read back by a JSON reader of the tests' own.
#include <gtest/gtest.h>

#include <map>

#include "cli/cli_test_support.h"
#include "content-service/json_reader.h"

namespace seo::cli_test {
namespace {

using service_test::JsonValue;
using service_test::ParseJson;
using testing::TemporaryFolder;

// Every line must parse. As a signed char, any byte at 0x80 or above is negative, so the check
// rejects it along with control bytes below 0x20, which leaves printable ASCII only.
std::vector<JsonValue> JsonLines(const std::string& output) {
    std::vector<JsonValue> values;
    for (const std::string& line : Lines(output)) {
        std::optional<JsonValue> value = ParseJson(line);
        EXPECT_TRUE(value.has_value()) << line;
        // One object a line, in ASCII whatever the console's code page.
        for (const char c : line) EXPECT_GE(static_cast<signed char>(c), 0x20) << line;
        if (value) values.push_back(std::move(*value));
    }
    return values;
}

// A missing member records a failure and gives an empty string, so the checks that follow go on
// instead of dereferencing null.
std::string Member(const JsonValue& value, const char* name) {
    const JsonValue* member = value.Member(name);
    EXPECT_NE(member, nullptr) << name;
    return member == nullptr ? std::string() : member->text;
}

// Answers the file "bad.txt" with the service's refusal, the others with a Chinese text.
std::string RefusingAnswer(const std::string& request, int) {
    const std::string body = testing::RequestBody(request);
    if (testing::UploadedFileName(body) == "bad.txt") {
        return test::HttpAnswer("403 Forbidden", {}, "{\"error\":\"forbidden\",\"message\":\"\\u8d26\\u6237\\u65e0\\u6743\"}");
    }
    return testing::JsonAnswer("\\u6539\\u5199" + testing::UploadedFileBytes(body), "ck");
}

// One file out of three is refused, so status 1, with exactly one JSON line for each file.
TEST(ConsoleJson, EachFileIsOneObjectWithItsOutcome) {
    TemporaryFolder in, out;
    in.Write("a.txt", "alpha");
    in.Write("b.txt", "beta");
    in.Write("bad.txt", "gamma");
    test::CaptureServer server(&RefusingAnswer);
    const ConsoleChild::Result result =
        RunConsole({"--json", "--service", server.Address(), "batch", "--out", out.Path(), in.Path()});
    EXPECT_EQ(result.status, 1) << result.errors;
    const std::vector<JsonValue> lines = JsonLines(result.output);
    ASSERT_EQ(lines.size(), 3u) << result.output;
    std::map<std::string, const JsonValue*> byName;
    for (const JsonValue& line : lines) {
        const std::string path = Member(line, "path");
        // The key is the part after the last '/' or '\', so it works with either separator.
        byName[path.substr(path.find_last_of("/\\") + 1)] = &line;
        // ms must be a JSON number, not a string.
        EXPECT_EQ(line.Member("ms")->kind, JsonValue::Kind::Number);
        EXPECT_GE(std::stoll(Member(line, "ms")), 0);
    }
    for (const char* name : {"a.txt", "b.txt"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(byName.count(name));
        const JsonValue& line = *byName[name];
        EXPECT_EQ(Member(line, "outcome"), "saved");
        EXPECT_EQ(Member(line, "cause"), "none");
        EXPECT_EQ(Member(line, "message"), "");
        EXPECT_EQ(Member(line, "http_status"), "200");
        // output is the saved file's full path, in UTF-8.
        EXPECT_EQ(Member(line, "output"), NativePathToUtf8(JoinPath(out.NativeFolder(), NativePath(name))).Raw());
        // The bytes saved: the rewritten text in code page 936.
        EXPECT_EQ(Member(line, "bytes"), std::to_string(out.Read(name).size()));
        EXPECT_EQ(out.Read(name), Gbk(u8"改写") + (std::string(name) == "a.txt" ? "alpha" : "beta"));
    }
    ASSERT_TRUE(byName.count("bad.txt"));
    const JsonValue& bad = *byName["bad.txt"];
    EXPECT_EQ(Member(bad, "outcome"), "failed");
    EXPECT_EQ(Member(bad, "cause"), "service-message");
    EXPECT_EQ(Member(bad, "message"), "服务返回错误：账户无权");
    EXPECT_EQ(Member(bad, "http_status"), "403");
    EXPECT_EQ(Member(bad, "bytes"), "0");
    // A failed file saved no bytes and has a JSON null as its output.
    EXPECT_EQ(bad.Member("output")->kind, JsonValue::Kind::Null);
}

TEST(ConsoleJson, EachPassIsOneObjectAndCarriesItsText) {
    // number counts from zero, and pass = number + 1. The third request gets a 502 with an HTML
    // body. Each JSON text holds a backslash followed by n, two characters, which the expected
    // text below shows turned into a real line break.
    test::CaptureServer server([](const std::string&, int number) {
        if (number == 2) return test::HttpAnswer("502 Bad Gateway", {}, "<html>down</html>");
        return testing::JsonAnswer("\\u7b2c" + std::to_string(number + 1) + "\\\\n\\u884c", "\\u539f\\u521b");
    });
    const ConsoleChild::Result result =
        RunConsole({"--service", server.Address(), "rewrite", "--json", "--passes", "4"}, "article");
    EXPECT_EQ(result.status, 1) << result.errors;
    const std::vector<JsonValue> lines = JsonLines(result.output);
    // Four passes were asked for, but the failed third ends the run: three objects.
    ASSERT_EQ(lines.size(), 3u) << result.output;
    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        const JsonValue& line = lines[static_cast<std::size_t>(pass - 1)];
        EXPECT_EQ(Member(line, "path"), "-");
        EXPECT_EQ(Member(line, "pass"), std::to_string(pass));
        EXPECT_EQ(Member(line, "passes"), "4");
        if (pass < 3) {
            EXPECT_EQ(Member(line, "outcome"), "done");
            EXPECT_EQ(Member(line, "cause"), "none");
            EXPECT_EQ(Member(line, "http_status"), "200");
            // The service's line break comes back as one.
            EXPECT_EQ(Member(line, "text"), "第" + std::to_string(pass) + "\n行");
            EXPECT_EQ(Member(line, "report"), "原创");
            // bytes is measured on the code page 936 form with the backslash and n still two
            // characters. Pass 2's digit is the same length as pass 1's, so one figure covers
            // both.
            EXPECT_EQ(Member(line, "bytes"), std::to_string(Gbk(u8"第1\\n行").size()));
        } else {
            EXPECT_EQ(Member(line, "outcome"), "failed");
            EXPECT_EQ(Member(line, "cause"), "http-status");
            EXPECT_EQ(Member(line, "http_status"), "502");
            // A failed pass has no text member at all.
            EXPECT_EQ(line.Member("text"), nullptr);
        }
    }
    // The text is in the objects: none of its own on standard output.
    EXPECT_EQ(Lines(result.output).size(), 3u);
    // The failure is also reported on standard error, as the third pass.
    EXPECT_TRUE(Contains(result.errors, "第3次失败：服务器出错")) << result.errors;
}

}  // namespace
}  // namespace seo::cli_test
