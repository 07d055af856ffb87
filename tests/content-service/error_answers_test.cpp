// The failing service's own words: the error answers with a message, byte for byte, and
// --fault-every for every mode that came with them.
#include "json_reader.h"
#include "partial_reads.h"
#include "raw_http.h"
#include "support/service_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace seo::service_test {
namespace {

// Each case starts its own service and sends two requests: a signed one, and an unsigned form
// carrying str=x. Both must get the same fault answer, byte for byte. Content-Length is compared
// with body.size(), which is the UTF-8 byte count of the raw string, so it counts bytes rather
// than characters.
TEST(ErrorAnswers, StatusHeadersAndBodyBytesTable) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* retryAfter;  // nullptr: no such header
        std::string body;
    };
    const Case kCases[] = {
        {{"--fault", "forbidden"}, 403, nullptr, R"({"error":"forbidden","message":"账户无权使用此接口"})"},
        {{"--fault", "forbidden", "--escape-unicode"}, 403, nullptr,
         R"({"error":"forbidden","message":"\u8d26\u6237\u65e0\u6743\u4f7f\u7528\u6b64\u63a5\u53e3"})"},
        {{"--fault", "quota"}, 429, "60", R"({"error":"quota_exceeded","message":"今日调用次数已用完，请明天再试"})"},
        {{"--fault", "quota", "--retry-after", "7", "--escape-unicode"}, 429, "7",
         R"({"error":"quota_exceeded","message":"\u4eca\u65e5\u8c03\u7528\u6b21\u6570\u5df2\u7528\u5b8c\uff0c\u8bf7\u660e\u5929\u518d\u8bd5"})"},
        {{"--fault", "quota", "--retry-after", "0"}, 429, "0",
         R"({"error":"quota_exceeded","message":"今日调用次数已用完，请明天再试"})"},
        {{"--fault", "maintenance"}, 503, nullptr, R"({"error":"maintenance","msg":"系统维护中，请稍后再试"})"},
        {{"--fault", "maintenance", "--escape-unicode"}, 503, nullptr,
         R"({"error":"maintenance","msg":"\u7cfb\u7edf\u7ef4\u62a4\u4e2d\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5"})"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        ServiceProcess service(c.arguments);
        ASSERT_GT(service.Port(), 0);
        // The fault answers a good request and a bad one alike.
        for (const std::string& request : {SignedFormRequest("因为"), FormRequest("str=x")}) {
            const Reply reply = Exchange(service.Port(), request);
            ASSERT_TRUE(reply.complete);
            EXPECT_EQ(reply.status, c.status);
            EXPECT_EQ(reply.headers.at("content-type"), "application/json; charset=utf-8");
            EXPECT_EQ(reply.headers.at("content-length"), std::to_string(c.body.size()));
            if (c.retryAfter) {
                // A missing header is turned into "none", so it shows up as a readable mismatch
                // instead of calling at() on a key that is not there.
                EXPECT_EQ(reply.headers.count("retry-after") ? reply.headers.at("retry-after") : "none", c.retryAfter);
            } else {
                EXPECT_EQ(reply.headers.count("retry-after"), 0u);
            }
            EXPECT_EQ(reply.body, c.body);
        }
    }
}

TEST(ErrorAnswers, MaintenanceNamesItsMessageMsg) {
    ServiceProcess service({"--fault", "maintenance", "--escape-unicode"});
    ASSERT_GT(service.Port(), 0);
    const auto value = ParseJson(Exchange(service.Port(), SignedFormRequest("因为")).body);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->Member("message"), nullptr);
    ASSERT_NE(value->Member("msg"), nullptr);
    EXPECT_EQ(value->Member("msg")->text, "系统维护中，请稍后再试");
}

// Every N-th request gets the fault and the others the right answer, whatever the mode.
TEST(ErrorAnswers, FaultEveryCountsForEachNewModeTable) {
    struct Case { std::vector<std::string> arguments; int faultStatus; const char* faultStart; };
    // faultStart is only a prefix of the fault answer. The trickle row keeps status 200 and checks
    // just its first two bytes. The bom row expects the three UTF-8 byte-order-mark bytes in front
    // of the usual JSON.
    const Case kCases[] = {
        {{"--fault", "forbidden"}, 403, "{\"error\":\"forbidden\""},
        {{"--fault", "quota"}, 429, "{\"error\":\"quota_exceeded\""},
        {{"--fault", "maintenance"}, 503, "{\"error\":\"maintenance\""},
        {{"--fault", "trickle"}, 200, "{\""},
        {{"--fault", "redirect", "--redirect-to", "http://127.0.0.1:9/"}, 302, "<!DOCTYPE html>"},
        {{"--fault", "bom"}, 200, "\xEF\xBB\xBF{\"str\":"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        std::vector<std::string> arguments = c.arguments;
        // --fault-every 3 is appended after the mode's own arguments, so every case counts the
        // same way.
        arguments.insert(arguments.end(), {"--fault-every", "3"});
        ServiceProcess service(arguments);
        ASSERT_GT(service.Port(), 0);
        const std::string start = c.faultStart;
        // Six requests make two full rounds. Counting starts at 1, so requests 3 and 6 get the
        // fault and requests 1, 2, 4 and 5 get the normal answer.
        for (int i = 1; i <= 6; ++i) {
            SCOPED_TRACE(i);
            // A trickle never ends: read only what its first second brings.
            const Reply reply = ExchangeFirstBytes(service.Port(), SignedFormRequest("因为 good"), start.size());
            if (i % 3 == 0) {
                EXPECT_EQ(reply.status, c.faultStatus);
                EXPECT_EQ(reply.body.substr(0, start.size()), start);
            } else {
                EXPECT_EQ(reply.status, 200);
                // The normal answer starts with the 8 ASCII bytes {"str":" and then 0xE7, the
                // first byte of 由 in UTF-8. That is why exactly 9 bytes are compared.
                EXPECT_EQ(reply.body.substr(0, 9), "{\"str\":\"\xE7");
            }
        }
    }
}

}  // namespace
}  // namespace seo::service_test
