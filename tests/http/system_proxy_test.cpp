// The proxy the user has set, used where the caller names none: the same routes on every
// platform, with the setting made as a user makes it (see user_proxy_setting.h). The service's
// names end in ".invalid", which never resolve: a request that goes direct to one fails, one
// that goes through a proxy reaches it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "http/web_request.h"
#include "support/capture_server.h"
#include "support/loopback_proxy.h"
#include "user_proxy_setting.h"

namespace seo {
namespace {

using test::CaptureServer;
using test::HttpAnswer;
using test::LoopbackProxy;
using test::UserProxySetting;

const std::string kOk = HttpAnswer("200 OK", {}, "ok");
const std::string kService = "http://service.invalid:8790/api.php";
const std::string kSecureService = "https://service.invalid/api.php";
const std::string kAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n";

std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

int ClosedPort() {
    CaptureServer closed("");
    return closed.Port();
}  // nothing listens there any more

// The program's own request: the rewrite call's form post.
HttpResponse Post(const std::string& url, const std::string& callerProxy = {}) {
    return WebRequest(
        HttpRequest{.url = url, .method = HttpMethod::kPost, .bodyText = "a=1", .proxy = callerProxy});
}

enum class Route {
    kDirect,       // neither proxy sees anything
    kUserProxy,    // the user's proxy gets the whole URL, as the caller's proxy would
    kUserTunnel,   // the user's proxy opens a tunnel, through which the TLS hello goes
    kCallerProxy,  // the caller's proxy gets it and the user's sees nothing
};

// "%PROXY" stands for the user's recording proxy, "%CALLER" for the caller's, "%LOOPBACK" for
// the capture server's address on 127.0.0.1.
struct RouteCase {
    const char* name;
    std::string httpProxy{};
    std::string httpsProxy{};
    std::string bypass{};
    std::string url = kService;
    std::string callerProxy{};
    Route route = Route::kDirect;
};

const RouteCase kRouteCases[] = {
    {.name = "no setting goes direct", .route = Route::kDirect},
    {.name = "an http proxy gets the whole URL", .httpProxy = "%PROXY", .route = Route::kUserProxy},
    {.name = "an https proxy opens a tunnel",
     .httpsProxy = "%PROXY",
     .url = kSecureService,
     .route = Route::kUserTunnel},
    {.name = "an https proxy does not serve http", .httpsProxy = "%PROXY", .route = Route::kDirect},
    {.name = "an http proxy does not serve https",
     .httpProxy = "%PROXY",
     .url = kSecureService,
     .route = Route::kDirect},
    {.name = "a bypassed host goes direct",
     .httpProxy = "%PROXY",
     .httpsProxy = "%PROXY",
     .bypass = "service.invalid",
     .route = Route::kDirect},
    {.name = "a bypassed host goes direct over https too",
     .httpProxy = "%PROXY",
     .httpsProxy = "%PROXY",
     .bypass = "service.invalid",
     .url = kSecureService,
     .route = Route::kDirect},
    {.name = "another host on the bypass list changes nothing",
     .httpProxy = "%PROXY",
     .bypass = "other.invalid",
     .route = Route::kUserProxy},
    {.name = "this machine is never reached through the user's proxy",
     .httpProxy = "%PROXY",
     .httpsProxy = "%PROXY",
     .url = "http://%LOOPBACK/api.php",
     .route = Route::kDirect},
    {.name = "the caller's proxy wins over the user's",
     .httpProxy = "%PROXY",
     .callerProxy = "%CALLER",
     .route = Route::kCallerProxy},
    {.name = "the caller's proxy wins even where the user's bypass list says direct",
     .httpProxy = "%PROXY",
     .bypass = "service.invalid",
     .callerProxy = "%CALLER",
     .route = Route::kCallerProxy},
    {.name = "the caller's proxy serves this machine too, as it always has",
     .httpProxy = "%PROXY",
     .url = "http://%LOOPBACK/api.php",
     .callerProxy = "%CALLER",
     .route = Route::kCallerProxy},
};

TEST(UserProxy, RouteTable) {
    for (const RouteCase& c : kRouteCases) {
        SCOPED_TRACE(c.name);
        LoopbackProxy userProxy(kOk);
        LoopbackProxy callerProxy(kOk);
        CaptureServer service(kOk);
        auto expand = [&](const std::string& text) {
            return Replaced(Replaced(Replaced(text, "%PROXY", userProxy.Address()), "%CALLER", callerProxy.Address()),
                            "%LOOPBACK", service.Address());
        };
        UserProxySetting setting;
        setting.Set(expand(c.httpProxy), expand(c.httpsProxy), c.bypass);
        const std::string url = expand(c.url);
        const HttpResponse response = Post(url, expand(c.callerProxy));

        switch (c.route) {
            case Route::kDirect:
                EXPECT_TRUE(userProxy.Requests().empty());
                EXPECT_EQ(response.outcome.proxy, "");
                if (url.find("127.0.0.1") != std::string::npos) {
                    ASSERT_EQ(service.Requests().size(), 1u);
                    const std::string request = service.Requests()[0];
                    EXPECT_EQ(request.rfind("POST /api.php HTTP/1.1\r\n", 0), 0u) << request;
                    EXPECT_EQ(AsString(response.body), "ok");
                } else {
                    EXPECT_TRUE(response.body.empty());
                    EXPECT_FALSE(response.outcome.Completed());
                }
                break;
            case Route::kUserProxy: {
                ASSERT_EQ(userProxy.Requests().size(), 1u);
                EXPECT_EQ(userProxy.Requests()[0],
                          "POST " + url + " HTTP/1.1\r\nHost: service.invalid:8790\r\n" + kAgentLine +
                              "Accept: */*\r\nReferer: " + url +
                              "\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                              "Content-Length: 3\r\n\r\na=1");
                // Byte for byte what the caller's own proxy is sent.
                LoopbackProxy reference(kOk);
                Post(url, reference.Address());
                ASSERT_EQ(reference.Requests().size(), 1u);
                EXPECT_EQ(userProxy.Requests()[0], reference.Requests()[0]);
                EXPECT_EQ(AsString(response.body), "ok");
                EXPECT_EQ(response.outcome.proxy, "http://" + userProxy.Address());
                break;
            }
            case Route::kUserTunnel: {
                ASSERT_EQ(userProxy.Requests().size(), 1u);
                EXPECT_EQ(userProxy.Requests()[0].rfind("CONNECT service.invalid:443 HTTP/1.1\r\n", 0), 0u)
                    << userProxy.Requests()[0];
                ASSERT_TRUE(userProxy.WaitForTunnelled(1));
                const std::string hello = userProxy.Tunnelled()[0];
                EXPECT_EQ(hello.substr(0, 1), "\x16") << "a TLS handshake record";
                EXPECT_NE(hello.find("service.invalid"), std::string::npos) << "the hello names the service";
                LoopbackProxy reference(kOk);
                Post(url, reference.Address());
                ASSERT_EQ(reference.Requests().size(), 1u);
                EXPECT_EQ(userProxy.Requests()[0], reference.Requests()[0]);
                EXPECT_TRUE(response.body.empty());
                EXPECT_EQ(response.outcome.proxy, "http://" + userProxy.Address());
                break;
            }
            case Route::kCallerProxy:
                EXPECT_TRUE(userProxy.Requests().empty());
                ASSERT_EQ(callerProxy.Requests().size(), 1u);
                EXPECT_EQ(callerProxy.Requests()[0].rfind("POST " + url + " HTTP/1.1\r\n", 0), 0u)
                    << callerProxy.Requests()[0];
                EXPECT_EQ(AsString(response.body), "ok");
                break;
        }
    }
}

// A proxy that cannot be reached, or will not open a tunnel, leaves the service unreachable,
// and the outcome names the proxy, so a message can say where the way was blocked. One that
// never answers holds the request no longer than its deadline.
TEST(UserProxy, ProxyThatRefusesLeavesTheServiceUnreachable) {
    const std::string closed = "127.0.0.1:" + std::to_string(ClosedPort());
    {
        SCOPED_TRACE("nothing listens at the proxy's address");
        UserProxySetting setting;
        setting.Set(closed, closed, "");
        for (const std::string& url : {kService, kSecureService}) {
            SCOPED_TRACE(url);
            const HttpResponse response = Post(url);
            EXPECT_EQ(response.outcome.end, TransportEnd::kUnreachable) << TransportEndName(response.outcome.end);
            EXPECT_EQ(response.outcome.proxy, "http://" + closed);
            EXPECT_EQ(response.outcome.proxyStatus, 0);
            EXPECT_TRUE(response.body.empty());
            EXPECT_EQ(response.headers, Text(5000, ' '));
            EXPECT_EQ(response.cookies, "");
        }
    }
    {
        SCOPED_TRACE("the proxy refuses the tunnel");
        LoopbackProxy refusing(kOk, "403 Forbidden");
        UserProxySetting setting;
        setting.Set("", refusing.Address(), "");
        const HttpResponse response = Post(kSecureService);
        ASSERT_EQ(refusing.Requests().size(), 1u);
        EXPECT_EQ(response.outcome.end, TransportEnd::kUnreachable) << TransportEndName(response.outcome.end);
        EXPECT_EQ(response.outcome.proxy, "http://" + refusing.Address());
        EXPECT_EQ(response.outcome.proxyStatus, 403);
        EXPECT_TRUE(response.body.empty());
        EXPECT_EQ(response.headers, Text(5000, ' '));
    }
    {
        SCOPED_TRACE("the proxy takes the request and never answers");
        LoopbackProxy silent("");
        UserProxySetting setting;
        setting.Set(silent.Address(), "", "");
        const HttpResponse response = WebRequest(HttpRequest{
            .url = kService, .method = HttpMethod::kPost, .bodyText = "a=1", .deadline = std::chrono::seconds(2)});
        EXPECT_EQ(response.outcome.end, TransportEnd::kDeadline) << TransportEndName(response.outcome.end);
        EXPECT_EQ(response.outcome.proxy, "http://" + silent.Address());
        EXPECT_TRUE(response.body.empty());
    }
}

// A redirect is routed afresh: a hop to a bypassed host goes direct, one to this machine too.
TEST(UserProxy, EachRedirectHopIsRoutedOnItsOwn) {
    CaptureServer service(kOk);
    LoopbackProxy userProxy(HttpAnswer("302 Found", {"Location: http://" + service.Address() + "/next"}, ""));
    UserProxySetting setting;
    setting.Set(userProxy.Address(), "", "");
    const HttpResponse response = Post(kService);
    ASSERT_EQ(userProxy.Requests().size(), 1u);
    ASSERT_EQ(service.Requests().size(), 1u);
    EXPECT_EQ(service.Requests()[0].rfind("GET /next HTTP/1.1\r\n", 0), 0u) << service.Requests()[0];
    EXPECT_EQ(AsString(response.body), "ok");
    EXPECT_EQ(response.outcome.proxy, "");
}

}  // namespace
}  // namespace seo
