// Requests from several threads at once; run under the thread sanitizer.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "http/cookie_store.h"
#include "http/web_request.h"
#include "support/capture_server.h"

namespace seo {
namespace {

using test::CaptureServer;
using test::HttpAnswer;

// The two threads run one after the other, each joined before the next starts, so the cookie can
// only reach the second request through a store that both threads share. The store is cleared
// before and after so that cookies from other tests neither leak into this one nor out of it.
TEST(WebRequestThreads, CookieSetOnOneThreadIsSentFromAnother) {
    ClearSharedCookies();
    CaptureServer server([](const std::string& request, int) {
        // rfind from position 0 is a prefix test, so only a request line starting "GET /set" gets
        // the cookie.
        if (request.rfind("GET /set", 0) == 0) return HttpAnswer("200 OK", {"Set-Cookie: who=first; path=/"}, "set");
        return HttpAnswer("200 OK", {}, "read");
    });
    std::thread([&] { WebRequest(HttpRequest{.url = server.Url("/set")}); }).join();
    std::thread([&] { WebRequest(HttpRequest{.url = server.Url("/read")}); }).join();
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The second captured request must carry the cookie as a whole header line, framed by CRLF on
    // both sides.
    EXPECT_NE(requests[1].find("\r\nCookie: who=first\r\n"), std::string::npos) << requests[1];
    ClearSharedCookies();
}

TEST(WebRequestThreads, ManyThreadsAtOnceEachGetTheirOwnAnswer) {
    ClearSharedCookies();
    CaptureServer server([](const std::string& request, int) {
        // The path is cut from the request line after "GET " (4 characters) up to the next space.
        // For example, "GET /t3x2 HTTP/1.1" gives "/t3x2", and the cookie set is "ct3x2=1".
        const std::string path = request.substr(4, request.find(' ', 4) - 4);
        return HttpAnswer("200 OK", {"Set-Cookie: c" + path.substr(1) + "=1; path=/"}, "echo " + path);
    });
    constexpr int kThreads = 8;
    constexpr int kCalls = 5;
    // Each thread writes only its own slot, so no lock is needed, and an empty slot means every
    // answer matched.
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                const std::string path = "/t" + std::to_string(t) + "x" + std::to_string(i);
                const Bytes body = WebRequest(HttpRequest{.url = server.Url(path)}).body;
                // A body that does not echo this thread's own path means an answer went to the
                // wrong request.
                if (std::string(body.begin(), body.end()) != "echo " + path) failures[t] += path + " ";
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& failure : failures) EXPECT_EQ(failure, "");
    // Every cookie set on any thread reaches a later request.
    WebRequest(HttpRequest{.url = server.Url("/last")});
    // back() is the "/last" request, made after all threads have joined.
    const std::string last = server.Requests().back();
    for (int t = 0; t < kThreads; ++t) {
        // With kCalls 5, each thread's last cookie is "ct<t>x4"; thread 3's, for example, is
        // "ct3x4=1".
        EXPECT_NE(last.find("ct" + std::to_string(t) + "x" + std::to_string(kCalls - 1) + "=1"), std::string::npos)
            << last;
    }
    ClearSharedCookies();
}

}  // namespace
}  // namespace seo
