// The command line read in process: the values the options set, and the answer delay they make.
#include "answer_delay.h"
#include "options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace seo::service {
namespace {

// A program name is put in front as argv[0]. The argv pointers point into the arguments vector,
// which lives until ParseOptions returns.
ParsedOptions Parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "content-service");
    std::vector<const char*> argv;
    for (const auto& a : arguments) argv.push_back(a.c_str());
    return ParseOptions(static_cast<int>(argv.size()), argv.data());
}

// Each predicate checks only the fields it names. The empty row gives the defaults: no delay,
// UTF-8 output, a trickle of 2 bytes per second, Retry-After 60, and redirect status 302 with no
// target. Both "--option value" and "--option=value" are accepted.
TEST(Options, ValuesOfTheOptionsTable) {
    struct Case {
        std::vector<std::string> arguments;
        std::function<bool(const ServiceOptions&)> holds;
    };
    const Case kCases[] = {
        {{}, [](const ServiceOptions& o) {
             return o.delay == DelayRange{0, 0} && o.escaping == JsonEscaping::Utf8 &&
                    o.fault.trickleBytesPerSecond == 2 && o.fault.retryAfterSeconds == 60 &&
                    o.fault.redirectStatus == 302 && o.fault.redirectTo.empty();
         }},
        {{"--delay-ms", "250"}, [](const ServiceOptions& o) { return o.delay == DelayRange{250, 250}; }},
        {{"--delay-ms", "1000-3000"}, [](const ServiceOptions& o) { return o.delay == DelayRange{1000, 3000}; }},
        {{"--delay-ms=0-3600000"}, [](const ServiceOptions& o) { return o.delay == DelayRange{0, 3600000}; }},
        {{"--delay-ms", "7-7"}, [](const ServiceOptions& o) { return o.delay == DelayRange{7, 7}; }},
        {{"--escape-unicode", "--port", "5"},
         [](const ServiceOptions& o) { return o.escaping == JsonEscaping::Ascii && o.port == 5; }},
        {{"--fault", "quota", "--retry-after", "0"},
         [](const ServiceOptions& o) { return o.fault.mode == FaultMode::Quota && o.fault.retryAfterSeconds == 0; }},
        {{"--fault", "trickle", "--trickle-bytes-per-second", "1000", "--huge-bytes", "2000000000"},
         [](const ServiceOptions& o) {
             return o.fault.mode == FaultMode::Trickle && o.fault.trickleBytesPerSecond == 1000 &&
                    o.fault.hugeBytes == 2000000000u;
         }},
        {{"--fault", "redirect", "--redirect-to", "http://127.0.0.1:9/api.php?a=1", "--redirect-status=308"},
         [](const ServiceOptions& o) {
             return o.fault.mode == FaultMode::Redirect && o.fault.redirectStatus == 308 &&
                    o.fault.redirectTo == "http://127.0.0.1:9/api.php?a=1";
         }},
        // A relative or odd Location is the client's to judge.
        {{"--fault", "redirect", "--redirect-to", "ftp:x"},
         [](const ServiceOptions& o) { return o.fault.redirectTo == "ftp:x"; }},
        {{"--fault", "forbidden"}, [](const ServiceOptions& o) { return o.fault.mode == FaultMode::Forbidden; }},
        {{"--fault", "maintenance"}, [](const ServiceOptions& o) { return o.fault.mode == FaultMode::Maintenance; }},
        {{"--fault", "bom"}, [](const ServiceOptions& o) { return o.fault.mode == FaultMode::Bom; }},
        {{"--hold-until", "/tmp/release"}, [](const ServiceOptions& o) { return o.holdUntil == "/tmp/release"; }},
        {{"--huge-bytes", "1073741824", "--fault", "huge"},
         [](const ServiceOptions& o) { return o.fault.hugeBytes == 1073741824u; }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ParsedOptions parsed = Parse(c.arguments);
        // When the outcome is not Run, the parser's error text is printed.
        ASSERT_EQ(parsed.outcome, ParsedOptions::Outcome::Run) << parsed.error;
        EXPECT_TRUE(c.holds(parsed.options));
    }
}

// A delay is one number, or MIN-MAX, written in plain decimal digits, each at most 3600000. Signs,
// blanks, exponents, empty text and extra dashes fail. This parse does not check the order of MIN
// and MAX.
TEST(Options, DelayRangeTextTable) {
    struct Case { const char* text; bool valid; DelayRange range; };
    constexpr Case kCases[] = {
        {"0", true, {0, 0}},
        {"1000-3000", true, {1000, 3000}},
        {"3000-1000", true, {3000, 1000}},  // read as written; the command line refuses it
        {"3600000", true, {3600000, 3600000}},
        {"3600001", false, {}},
        {"0-3600001", false, {}},
        {"-5", false, {}},
        {"5-", false, {}},
        {"5--7", false, {}},
        {"5-7-9", false, {}},
        {"+5", false, {}},
        {" 5", false, {}},
        {"5 - 7", false, {}},
        {"", false, {}},
        {"1e3", false, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        const auto range = ParseDelayRange(c.text);
        ASSERT_EQ(range.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(*range, c.range);
        }
    }
}

// Each draw lies within the range, both ends included; with a seed the draws are a fixed
// sequence, so "both ends come up" is a fact about that sequence, not luck.
TEST(AnswerDelay, DrawsStayWithinTheRangeAndReachBothEnds) {
    // bothEnds is set only for ranges of one to three values. Wide ranges are only required to
    // spread across most of their width.
    struct Case { const char* option; bool bothEnds; };
    constexpr Case kCases[] = {
        {"0", true}, {"5", true}, {"0-1", true}, {"998-1000", true},
        {"1000-3000", false}, {"0-3600000", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.option);
        const ParsedOptions parsed = Parse({"--delay-ms", c.option});
        ASSERT_EQ(parsed.outcome, ParsedOptions::Outcome::Run) << parsed.error;
        const DelayRange range = parsed.options.delay;
        // A fixed seed makes the 10000 draws the same on every run.
        AnswerDelay delay(range, 20240601);
        // lowest starts at the maximum and highest at the minimum, so the first draw sets both.
        long lowest = range.maxMs;
        long highest = range.minMs;
        for (int i = 0; i < 10000; ++i) {
            const long ms = static_cast<long>(delay.Next().count());
            ASSERT_GE(ms, range.minMs);
            ASSERT_LE(ms, range.maxMs);
            lowest = std::min(lowest, ms);
            highest = std::max(highest, ms);
        }
        if (c.bothEnds) {
            EXPECT_EQ(lowest, range.minMs);
            EXPECT_EQ(highest, range.maxMs);
        } else {
            // Not one fixed wait: the draws spread over most of the range.
            EXPECT_LT(lowest, range.minMs + (range.maxMs - range.minMs) / 10);
            EXPECT_GT(highest, range.maxMs - (range.maxMs - range.minMs) / 10);
        }
    }
}

}  // namespace
}  // namespace seo::service
