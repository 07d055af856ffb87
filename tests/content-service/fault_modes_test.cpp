// Each fault mode answers /api.php the broken way it names.
#include "json_reader.h"
#include "raw_http.h"
#include "support/service_process.h"

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace seo::service_test {
namespace {

// The form carries "因为 good" as Base64, together with its signature. A service with no fault
// answers it with str "由于 fine", which several tests here expect.
std::string ArticleRequest() {
    const std::string payload = Base64("因为 good");
    return FormRequest(FormBody(payload, SignatureOf(payload)));
}

// EXPECT is used rather than ASSERT because gtest's ASSERT macros can only be used in functions
// that return void.
Reply AskWithFault(std::vector<std::string> arguments) {
    ServiceProcess service(std::move(arguments));
    EXPECT_GT(service.Port(), 0);
    return Exchange(service.Port(), ArticleRequest());
}

// The whole exchange is timed on steady_clock, so a change of the wall clock cannot affect the 300
// ms lower bound.
TEST(FaultModes, DelayHoldsTheAnswerBackAtLeastThatLong) {
    ServiceProcess service({"--delay-ms", "300"});
    ASSERT_GT(service.Port(), 0);
    const auto start = std::chrono::steady_clock::now();
    const Reply reply = Exchange(service.Port(), ArticleRequest());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(JsonMember(reply.body, "str"), "由于 fine");
}

#ifndef _WIN32
// A held answer waits for the file, however long; once it exists the request is answered as usual.
TEST(FaultModes, HoldUntilAnswersOnlyOnceTheFileExists) {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
    char folder[] = "/tmp/content-service-hold-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string release = std::string(folder) + "/release";
    const std::string log = std::string(folder) + "/requests";
    ServiceProcess service({"--hold-until", release, "--request-log", log});
    ASSERT_GT(service.Port(), 0);
    // answered is atomic because the client thread sets it while the main thread reads it.
    std::atomic<bool> answered{false};
    Reply reply;
    std::thread client([&, port = service.Port()] {
        reply = Exchange(port, ArticleRequest());
        answered = true;
    });
    // The request is logged before its answer is held.
    pollfd none{-1, 0, 0};
    // A pollfd whose fd is -1 is ignored by poll, so poll(&none, 1, 20) only sleeps 20 ms between
    // reads of the log. The loop ends once the log holds a line.
    for (;;) {
        std::ifstream lines(log);
        std::string line;
        if (std::getline(lines, line)) break;
        poll(&none, 1, 20);
    }
    // The request has been logged, so the service has it; no answer yet shows the hold is in
    // effect.
    EXPECT_FALSE(answered) << "answered before the file existed";
    // Writing one byte creates the release file, which lets the held answer go.
    std::ofstream(release).put('\n');
    client.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(JsonMember(reply.body, "str"), "由于 fine");
    std::remove(release.c_str());
    std::remove(log.c_str());
    rmdir(folder);
}
#endif

// The headers declare the full length, but only half the body arrives before the connection
// closes. So received is true, complete is false, and the size is declared / 2 in integer
// division: for example, 27 bytes declared gives 13 bytes received.
TEST(FaultModes, CloseSendsHalfTheDeclaredBodyAndHangsUp) {
    const Reply reply = AskWithFault({"--fault", "close"});
    ASSERT_TRUE(reply.received);
    const std::size_t declared = std::stoul(reply.headers.at("content-length"));
    EXPECT_FALSE(reply.complete);
    EXPECT_EQ(reply.body.size(), declared / 2);
    // rfind with position 0 only matches at the start, so this checks for a prefix.
    EXPECT_EQ(reply.body.rfind("{\"str\":", 0), 0u);
}

TEST(FaultModes, NotJsonAnswersAnHtmlPage) {
    const Reply reply = AskWithFault({"--fault", "not-json"});
    EXPECT_TRUE(reply.complete);
    EXPECT_EQ(reply.body.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_FALSE(ParseJson(reply.body).has_value());
}

// The str member must fill nearly all 3000001 bytes, which leaves fewer than 10001 bytes for the
// rest of the object.
TEST(FaultModes, HugeAnswerIsValidJsonOfTheSetSize) {
    const Reply reply = AskWithFault({"--fault", "huge", "--huge-bytes", "3000001"});
    ASSERT_TRUE(reply.complete);
    EXPECT_EQ(reply.body.size(), 3000001u);
    const auto str = JsonMember(reply.body, "str");
    ASSERT_TRUE(str.has_value());
    EXPECT_GT(str->size(), 2990000u);
}

TEST(FaultModes, EndlessScriptAnswersScriptThatNeverEnds) {
    EXPECT_EQ(AskWithFault({"--fault", "endless-script"}).body, "(function(){while(1){}})()");
}

// Removing the outer parentheses must leave the normal JSON answer. The whole body, parentheses
// included, must not parse.
TEST(FaultModes, ScriptWrapsTheAnswerInParentheses) {
    const Reply reply = AskWithFault({"--fault", "script"});
    ASSERT_TRUE(reply.complete);
    EXPECT_EQ(reply.status, 200);
    ASSERT_GE(reply.body.size(), 2u);
    EXPECT_EQ(reply.body.front(), '(');
    EXPECT_EQ(reply.body.back(), ')');
    EXPECT_FALSE(ParseJson(reply.body).has_value());
    EXPECT_EQ(JsonMember(reply.body.substr(1, reply.body.size() - 2), "str"), "由于 fine");
}

// json says whether the whole body parses as JSON, and hasStr whether a str member can be found.
// error-status sends a 500 with the normal body, while nul-byte's body fails to parse as a whole.
TEST(FaultModes, ReshapedAnswersTable) {
    struct Case { const char* mode; int status; bool json; bool hasStr; };
    constexpr Case kCases[] = {
        {"empty", 200, false, false},
        {"no-str", 200, true, false},
        {"error-status", 500, true, true},
        {"nul-byte", 200, false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.mode);
        const Reply reply = AskWithFault({"--fault", c.mode});
        ASSERT_TRUE(reply.complete);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(ParseJson(reply.body).has_value(), c.json) << reply.body;
        EXPECT_EQ(JsonMember(reply.body, "str").has_value(), c.hasStr);
    }
}

// One NUL byte is put right after the first member. Taking it out gives parseable JSON, so nothing
// else in the body changed.
TEST(FaultModes, NulByteCutsTheJsonTextAfterItsFirstMember) {
    const Reply reply = AskWithFault({"--fault", "nul-byte"});
    const std::size_t nul = reply.body.find('\0');
    ASSERT_NE(nul, std::string::npos);
    EXPECT_EQ(reply.body.substr(0, nul), "{\"str\":\"由于 fine\"");
    EXPECT_TRUE(ParseJson(reply.body.substr(0, nul) + reply.body.substr(nul + 1)).has_value());
}

// With --fault-every 2, requests 1 and 3 are answered normally and requests 2 and 4 get the HTML
// page, which has no str member.
TEST(FaultModes, FaultEveryHitsOnlyEveryNthRequest) {
    ServiceProcess service({"--fault", "not-json", "--fault-every", "2"});
    ASSERT_GT(service.Port(), 0);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const Reply reply = Exchange(service.Port(), ArticleRequest());
        EXPECT_EQ(JsonMember(reply.body, "str").has_value(), i % 2 == 1);
    }
}

#ifndef _WIN32
// The clean exit is the answer to a stop signal; the Windows tests can only end the service.
TEST(FaultModes, HangSendsNothingUntilTheServiceStops) {
    // A raw socket is used instead of Exchange, so the test can see that nothing arrives and keep
    // the connection open while the service is stopped.
    ServiceProcess service({"--fault", "hang"});
    ASSERT_GT(service.Port(), 0);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(service.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request = ArticleRequest();
    // MSG_NOSIGNAL makes a write to a closed peer return an error rather than raise SIGPIPE in the
    // test process.
    ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    pollfd p{fd, POLLIN, 0};
    // A poll result of 0 means the 300 ms ran out with nothing to read and no hang-up.
    EXPECT_EQ(poll(&p, 1, 300), 0) << "bytes arrived from a hanging service";

    const int status = service.StopWith(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Whatever the service still wrote, the connection is over.
    char buffer[4096];
    // Data is read and dropped until recv returns 0 or an error, which marks the end of the
    // connection, or until 60 s pass with nothing arriving.
    while (poll(&p, 1, 60000) > 0 && recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    close(fd);
}
#endif

}  // namespace
}  // namespace seo::service_test
