// The parts that decide what the console program sends and prints, in this process.
#include <gtest/gtest.h>

#include "cli/cli_test_support.h"
#include "cli/command_line.h"
#include "cli/json_line.h"
#include "cli/progress.h"
#include "cli/text_decoding.h"
#include "content-service/json_reader.h"

namespace seo::cli_test {
namespace {

TEST(ConsoleParts, ProgressLineFitsTheTerminalAndLeavesOutWhatDoesNot) {
    struct Case {
        int columns;
        cli::ProgressFigures figures;
        std::vector<std::string> shown;
        std::vector<std::string> left;
    };
    // The expected strings give the figures' worked meaning: 420 of 1000 in 10 s is 42 files/s,
    // and 580 remaining at 42 per second is about 13.8 s, shown as 0:14. 1000/1000 after 61 s
    // shows "1:01 in all" instead of time left. 7199 remaining at 1 per second gains an hour
    // field, 1:59:59. As columns shrink, the bar, rate and time are dropped before the count.
    const Case cases[] = {
        {120, {420, 1000, 3, 10}, {"[", "420/1000", "failed 3", "42 files/s", "0:14 left"}, {}},
        {80, {0, 1000, 0, 0.5}, {"[", "0/1000", "failed 0", "-- files/s", "--:-- left"}, {}},
        {80, {1000, 1000, 2, 61}, {"1000/1000", "failed 2", "1:01 in all"}, {"left"}},
        {48, {5, 10, 1, 2}, {"[", "5/10", "failed 1", "2.5 files/s"}, {"left"}},
        {30, {5, 10, 1, 2}, {"[", "5/10", "failed 1"}, {"files/s", "left"}},
        {12, {5, 10, 1, 2}, {"5/10"}, {"[", "failed"}},
        {0, {1, 3600, 0, 1}, {"1/3600", "59:59 left"}, {}},
        {0, {1, 7200, 0, 1}, {"1:59:59 left"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns");
        const std::string line = cli::ProgressLine(c.figures, c.columns, "files");
        // The line must stay strictly shorter than the width. A width of zero is measured against
        // 80.
        EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns > 0 ? c.columns : 80)) << line;
        for (const std::string& part : c.shown) EXPECT_TRUE(Contains(line, part)) << line << " lacks " << part;
        for (const std::string& part : c.left) EXPECT_FALSE(Contains(line, part)) << line << " has " << part;
    }
}

TEST(ConsoleParts, TheArticleReadsAsTheWindowsBoxGivesIt) {
    struct Case {
        const char* name;
        std::string bytes;
        Text article;
    };
    // ArticleText must give the same Text the window's box would hold. Every line break, lone CR,
    // CR LF, LF or U+2029, becomes CR LF. UTF-16 and UTF-8 are converted, with a lone surrogate or
    // a character the code page lacks becoming "?". Bytes that are not valid UTF-8, even an
    // overlong form, pass through untouched as code page 936. Empty input stays empty.
    const Case cases[] = {
        {"UTF-8", "中文 text", Gbk(u8"中文 text")},
        {"every kind of line break", "a\nb\r\nc\rd\r\n\ne", "a\r\nb\r\nc\r\nd\r\n\r\ne"},
        {"a byte-order mark", "\xEF\xBB\xBF\xE4\xB8\xAD", Gbk(u8"中")},
        {"code page 936", Gbk(u8"中文\n"), Gbk(u8"中文\r\n")},
        // 0xD6 0xD0 is no UTF-8: the whole text is code page 936, CR and LF never inside a character.
        {"code page 936 beside ASCII", "ab \xD6\xD0\r", "ab \xD6\xD0\r\n"},
        {"UTF-16 big-endian", std::string("\xFE\xFF\x4E\x2D\x00\x0A", 6), Gbk(u8"中\r\n")},
        {"UTF-16 with a lone surrogate", std::string("\xFF\xFE\x00\xD8\x41\x00", 6), "?A"},
        {"UTF-16 with a pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "?"},
        {"overlong UTF-8 is no UTF-8", "\xC0\xAF", "\xC0\xAF"},
        {"paragraph separator", "a\xE2\x80\xA9" "b", "a\r\nb"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cli::ArticleText(c.bytes), c.article);
    }
}

TEST(ConsoleParts, JsonLinesAreAsciiAndReadBack) {
    const std::string texts[] = {
        "plain", "quote \" and backslash \\", "line\nbreak\ttab\x01", "中文", "\xF0\x9F\x98\x80", "",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // Each line mixes a text member, a negative integer and a null, ending in exactly one
        // newline.
        const std::string line = cli::JsonLine().Add("text", text).Add("n", std::int64_t{-5}).AddNull("none").Line();
        ASSERT_EQ(line.back(), '\n');
        // Every byte before the newline must be printable ASCII, so control characters, quotes and
        // non-ASCII text must all come out as escapes that the reader turns back into the original
        // bytes.
        for (const char c : line.substr(0, line.size() - 1)) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
        const std::optional<service_test::JsonValue> value = service_test::ParseJson(line);
        ASSERT_TRUE(value.has_value()) << line;
        EXPECT_EQ(value->Member("text")->text, text);
        EXPECT_EQ(value->Member("n")->text, "-5");
        EXPECT_EQ(value->Member("none")->kind, service_test::JsonValue::Kind::Null);
    }
    // A name that is no UTF-8 still gives JSON a reader takes.
    const std::optional<service_test::JsonValue> broken = service_test::ParseJson(cli::JsonLine().Add("p", "a\xFFz").Line());
    ASSERT_TRUE(broken.has_value());
    // The invalid byte 0xFF reads back as U+FFFD, the UTF-8 bytes EF BF BD, with its neighbours
    // kept.
    EXPECT_EQ(broken->Member("p")->text, "a\xEF\xBF\xBDz");
}

TEST(ConsoleParts, ServiceHostsAreHostsWithAnOptionalPort) {
    struct Case {
        const char* host;
        bool valid;
    };
    // Valid hosts are a name or IPv4 address, or an IPv6 literal in brackets, with an optional
    // port from 1 to 65535. A scheme, path, space, empty port, port 0, trailing non-digit or
    // broken bracket makes the host invalid.
    const Case cases[] = {
        {"127.0.0.1:8790", true}, {"service.example.com", true}, {"[::1]:8790", true}, {"[::1]", true},
        {"a_b-c.d:1", true},      {"", false},                   {"host:", false},    {"host:0", false},
        {"host:65536", false},    {"http://host", false},        {"host/x", false},   {"a b", false},
        {"[::1", false},          {"[zz]", false},               {"host:80x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(cli::IsServiceHost(c.host), c.valid);
    }
}

}  // namespace
}  // namespace seo::cli_test
