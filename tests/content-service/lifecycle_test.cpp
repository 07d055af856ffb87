// Start-up, the listening address, the command line and stopping.
#include "raw_http.h"
#include "support/service_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace seo::service_test {
namespace {

// Local addresses of the sockets listening on `port`, as /proc lists them.
std::vector<std::string> ListeningAddresses(const char* table, int port) {
    std::ifstream in(table);
    std::string line;
    std::vector<std::string> found;
    std::getline(in, line);
    char portHex[8];
    std::snprintf(portHex, sizeof portHex, ":%04X", port);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == portHex) {
            found.push_back(local.substr(0, local.size() - 5));
        }
    }
    return found;
}

TEST(Lifecycle, ListensOnLoopbackOnly) {
    ServiceProcess service;
    ASSERT_GT(service.Port(), 0);
    EXPECT_EQ(ListeningAddresses("/proc/net/tcp", service.Port()), std::vector<std::string>{"0100007F"});
    EXPECT_TRUE(ListeningAddresses("/proc/net/tcp6", service.Port()).empty());

    // No other address of this machine reaches it.
    ifaddrs* addresses = nullptr;
    ASSERT_EQ(getifaddrs(&addresses), 0);
    for (ifaddrs* a = addresses; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        sockaddr_in target = *reinterpret_cast<sockaddr_in*>(a->ifa_addr);
        if ((ntohl(target.sin_addr.s_addr) >> 24) == 127) continue;
        target.sin_port = htons(static_cast<std::uint16_t>(service.Port()));
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_NE(connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target), 0) << a->ifa_name;
        close(fd);
    }
    freeifaddrs(addresses);
}

TEST(Lifecycle, StopSignalsEndItCleanly) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ServiceProcess service;
        ASSERT_GT(service.Port(), 0);
        EXPECT_TRUE(Exchange(service.Port(), GetRequest("/")).received);
        const int status = service.StopWith(signal);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(Lifecycle, StopsWhileAnAnswerIsDelayed) {
    // The request log is a pipe this side reads, so the test blocks until a line comes. It is
    // opened here first, without blocking, so that the service's own open does not wait for it.
    char folder[] = "/tmp/content-service-log-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string log = std::string(folder) + "/requests";
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    const int reader = open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ServiceProcess service({"--delay-ms", "3600000", "--request-log", log});
    // Both ends are open once the service listens, so the names can go.
    unlink(log.c_str());
    rmdir(folder);
    ASSERT_GT(service.Port(), 0);
    const int port = service.Port();
    std::thread client([port] { Exchange(port, FormRequest(FormBody("", SignatureOf("")))); });
    // The request is logged before its answer is delayed: once the line is there, the wait has begun.
    pollfd line{reader, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&line, 1, 60000);
    } while (ready < 0 && errno == EINTR);
    EXPECT_TRUE(ready == 1 && (line.revents & POLLIN)) << "no request was logged";
    const int status = service.StopWith(SIGTERM);
    client.join();
    close(reader);  // only now: a write to a pipe nobody reads would kill the service
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace seo::service_test
