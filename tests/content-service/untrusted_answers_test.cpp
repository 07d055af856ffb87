// The answers of a service the client must not trust: a body that trickles, one too large to
// hold, a redirect elsewhere, a byte-order mark before the JSON.
#include "json_reader.h"
#include "partial_reads.h"
#include "raw_http.h"
#include "support/flow_test_support.h"
#include "support/service_process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace seo::service_test {
namespace {

// More than a machine could hold for one answer: a service that made such a body before sending
// it would never send its head.
const std::string kSixteenGiB = std::to_string(std::uint64_t{1} << 34);

TEST(TrickleAnswer, DeclaresTheHugeLengthAndSendsItsFirstBytesAtOnceTable) {
    struct Case { std::vector<std::string> arguments; std::string firstBytes; };
    const Case kCases[] = {
        {{}, "{\""},
        {{"--trickle-bytes-per-second", "14"}, "{\"str\":\"这是"},
        {{"--trickle-bytes-per-second", "14", "--escape-unicode"}, "{\"str\":\"\\u8fd9"},
        {{"--trickle-bytes-per-second", "1"}, "{"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // The fault and the declared length come first and the case's options follow. The cases
        // differ only in their extra options.
        std::vector<std::string> arguments = {"--fault", "trickle", "--huge-bytes", kSixteenGiB};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ServiceProcess service(arguments);
        ASSERT_GT(service.Port(), 0);
        // Only the first second's bytes are waited for: the rest would take years.
        const Reply reply = ExchangeFirstBytes(service.Port(), SignedFormRequest("因为"), c.firstBytes.size());
        ASSERT_TRUE(reply.received);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.headers.at("content-length"), kSixteenGiB);
        EXPECT_EQ(reply.headers.at("content-type"), "application/json; charset=utf-8");
        EXPECT_EQ(reply.body.substr(0, c.firstBytes.size()), c.firstBytes);
        // Far fewer bytes than the 16 GiB declared have arrived, so the exchange must not count
        // the reply as whole.
        EXPECT_FALSE(reply.complete);
    }
}

// With --fault-every 2, the expectations make the second request the one that trickles. The first
// and third get the normal rewrite.
TEST(TrickleAnswer, OtherRequestsAreAnsweredBesideATrickle) {
    ServiceProcess service({"--fault", "trickle", "--huge-bytes", kSixteenGiB, "--fault-every", "2"});
    ASSERT_GT(service.Port(), 0);
    EXPECT_EQ(JsonMember(Exchange(service.Port(), SignedFormRequest("因为")).body, "str"), "由于");
    // The trickling connection stays open while the third request is answered. So the service must
    // serve other connections beside a trickle that never ends.
    EXPECT_EQ(ExchangeFirstBytes(service.Port(), SignedFormRequest("因为"), 2).body, "{\"");
    EXPECT_EQ(JsonMember(Exchange(service.Port(), SignedFormRequest("因为")).body, "str"), "由于");
}

TEST(HugeAnswer, DeclaresSixteenGibibytesAndStartsAtOnce) {
    ServiceProcess service({"--fault", "huge", "--huge-bytes", kSixteenGiB});
    ASSERT_GT(service.Port(), 0);
    // Up to 1u << 20 = 1048576 body bytes are read. The 20 compared bytes are the 8 of {"str":"
    // and the 12 of 这是一段.
    const Reply reply = ExchangeFirstBytes(service.Port(), SignedFormRequest("因为"), 1u << 20);
    ASSERT_TRUE(reply.received);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.headers.at("content-length"), kSixteenGiB);
    EXPECT_EQ(reply.body.substr(0, 20), "{\"str\":\"这是一段");
}

TEST(HugeAnswer, OneGibibyteArrivesWholeAsValidJson) {
    ServiceProcess service({"--fault", "huge", "--huge-bytes", "1073741824"});
    ASSERT_GT(service.Port(), 0);
    // Only the count of body bytes and the first and last pieces of a 1 GiB body are kept. The
    // whole body is never held.
    const CountedReply reply = ExchangeCounted(service.Port(), SignedFormRequest("因为"), 4096);
    EXPECT_EQ(reply.head.status, 200);
    EXPECT_EQ(reply.head.headers.at("content-length"), "1073741824");
    EXPECT_EQ(reply.bodyBytes, 1073741824u);
    // The ends make one small answer of the same shape: the string's start and its end.
    const std::string tail = reply.last.substr(reply.last.rfind("。") + 3);
    // The sentence 这是一段用来测试超长回答的文字。 is 16 characters of 3 bytes, so 48 bytes. So 8 + 48 * 10 = 488
    // bytes is the opening plus ten whole sentences. The cut falls on a character boundary, and
    // the result joined to the tail parses.
    const auto value = ParseJson(reply.first.substr(0, 8 + 48 * 10) + tail);
    ASSERT_TRUE(value.has_value()) << tail;
    EXPECT_EQ(value->Member("ck")->text, "原创度：0.00%（超长回答）");
    EXPECT_EQ(value->Member("str")->text.substr(0, 48), "这是一段用来测试超长回答的文字。");
}

// The row with no options expects 302, the status used when --redirect-status is not given.
TEST(RedirectAnswer, StatusAndLocationTable) {
    struct Case { std::vector<std::string> arguments; int status; const char* title; };
    const Case kCases[] = {
        {{}, 302, "302 Found"},
        {{"--redirect-status", "301"}, 301, "301 Moved Permanently"},
        {{"--redirect-status", "302"}, 302, "302 Found"},
        {{"--redirect-status", "303"}, 303, "303 See Other"},
        {{"--redirect-status", "307"}, 307, "307 Temporary Redirect"},
        {{"--redirect-status", "308"}, 308, "308 Permanent Redirect"},
    };
    // The query and the %2F escape must come back byte for byte in the Location header.
    const std::string location = "http://127.0.0.1:9/next/api.php?a=1&b=%2F";
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.status);
        std::vector<std::string> arguments = {"--fault", "redirect", "--redirect-to", location};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ServiceProcess service(arguments);
        ASSERT_GT(service.Port(), 0);
        const Reply reply = Exchange(service.Port(), SignedFormRequest("因为"));
        ASSERT_TRUE(reply.complete);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.headers.at("location"), location);
        EXPECT_EQ(reply.headers.at("content-type"), "text/html; charset=utf-8");
        // The HTML body names the status in its title, so each row also checks the reason phrase
        // that goes with the code.
        EXPECT_NE(reply.body.find(std::string("<title>") + c.title + "</title>"), std::string::npos) << reply.body;
    }
}

TEST(RedirectAnswer, LocationNamesWhateverItWasGiven) {
    // A relative path, a bare file name, another scheme and an IPv6 literal are each repeated
    // unchanged.
    for (const char* location : {"/api.php", "api2.php?x=1", "ftp://127.0.0.1/x", "http://[::1]:1/"}) {
        SCOPED_TRACE(location);
        ServiceProcess service({"--fault", "redirect", "--redirect-to", location});
        ASSERT_GT(service.Port(), 0);
        EXPECT_EQ(Exchange(service.Port(), SignedFormRequest("因为")).headers.at("location"), location);
    }
}

// What a client test does: the redirect points at a second service whose request log shows
// whether the client came.
TEST(RedirectAnswer, ASecondServiceAtTheLocationLogsWhatFollows) {
    // The target writes one log line per request it gets, so the test can check what reached it.
    seo::testing::TemporaryFolder folder;
    const std::string log = folder.File("followed.log");
    ServiceProcess target({"--request-log", log});
    ASSERT_GT(target.Port(), 0);
    const std::string location = "http://127.0.0.1:" + std::to_string(target.Port()) + "/api.php?moved=1";
    ServiceProcess service({"--fault", "redirect", "--redirect-status", "307", "--redirect-to", location});
    ASSERT_GT(service.Port(), 0);

    const std::string request = SignedFormRequest("因为");
    const Reply redirect = Exchange(service.Port(), request);
    ASSERT_EQ(redirect.headers.at("location"), location);
    std::string followed = request;
    // "/api.php" is 8 characters, so replacing them gives the path and query of the location. The
    // test replays the same POST body itself, as a client that follows a 307 would.
    followed.replace(followed.find("/api.php"), 8, "/api.php?moved=1");
    EXPECT_EQ(JsonMember(Exchange(target.Port(), followed).body, "str"), "由于");

    std::ifstream in(log);
    std::string line;
    // Only the followed request reached the target, so the first line of its log must be that
    // request.
    ASSERT_TRUE(std::getline(in, line));
    const auto entry = ParseJson(line);
    ASSERT_TRUE(entry.has_value()) << line;
    EXPECT_EQ(entry->Member("method")->text, "POST");
    EXPECT_EQ(entry->Member("target")->text, "/api.php?moved=1");
}

// Each case runs a plain service and a bom service with the same extra options. The plain reply is
// then the reference for the bom reply.
TEST(BomAnswer, TheRightAnswerAfterAByteOrderMarkTable) {
    struct Case { const char* name; std::string request; std::vector<std::string> extra; };
    const Case kCases[] = {
        {"rewrite", SignedFormRequest("因为 good"), {}},
        {"rewrite, escaped", SignedFormRequest("因为 good"), {"--escape-unicode"}},
        {"error", FormRequest("str=x"), {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> bomArguments = {"--fault", "bom"};
        bomArguments.insert(bomArguments.end(), c.extra.begin(), c.extra.end());
        ServiceProcess plainService(c.extra);
        ServiceProcess bomService(bomArguments);
        ASSERT_GT(plainService.Port(), 0);
        ASSERT_GT(bomService.Port(), 0);
        const Reply plain = Exchange(plainService.Port(), c.request);
        const Reply bom = Exchange(bomService.Port(), c.request);
        ASSERT_TRUE(bom.complete);
        EXPECT_EQ(bom.status, plain.status);
        EXPECT_EQ(bom.headers.at("content-type"), plain.headers.at("content-type"));
        // The declared length counts the three mark bytes as well as the plain body.
        EXPECT_EQ(bom.headers.at("content-length"), std::to_string(plain.body.size() + 3));
        EXPECT_EQ(bom.body, "\xEF\xBB\xBF" + plain.body);
        // ParseJson rejects the body while the mark stands in front of it.
        EXPECT_FALSE(ParseJson(bom.body).has_value());
    }
}

}  // namespace
}  // namespace seo::service_test
