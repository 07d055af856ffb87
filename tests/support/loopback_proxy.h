#pragma once
// An http proxy for tests, on 127.0.0.1 on an ephemeral port. It records every request that
// reaches it exactly as it arrived and answers each itself: a plain request (absolute-form
// request line) with the canned answer; a request for a tunnel (CONNECT) with a refusal, or
// with "200 Connection established", after which it records the first record the client sends
// through the tunnel (a TLS hello, naming the service's host) and closes it. A SOCKS 5 client
// is let through to a service it answers as itself; the request for the connection is recorded
// as "SOCKS5 CONNECT host:port".
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/test_socket.h"

namespace seo::test {

class LoopbackProxy {
public:
    // `tunnelRefusal`: the status line tail a CONNECT is refused with ("403 Forbidden"); empty:
    // tunnels are opened.
    explicit LoopbackProxy(std::string answer, std::string tunnelRefusal = {});
    ~LoopbackProxy();  // stops accepting, closes every connection, joins every thread
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    int Port() const { return port_; }
    // "127.0.0.1:<port>", the form a proxy setting takes.
    std::string Address() const;

    // The requests received so far (a CONNECT request's head, a plain request whole), in order.
    std::vector<std::string> Requests() const;
    // What came through each opened tunnel: the client's first record, in order.
    std::vector<std::string> Tunnelled() const;
    // Waits until `count` tunnels have carried their first record; false if they have not
    // within the (loose) limit.
    bool WaitForTunnelled(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(120));

private:
    void AcceptLoop();
    void Serve(net::Socket socket);
    bool OpenSocksConnection(net::Socket socket, std::string& buffer);
    bool ReadSome(net::Socket socket, std::string& buffer);
    void SendAll(net::Socket socket, const std::string& bytes);
    void Record(std::vector<std::string>& into, std::string bytes);

    std::string answer_;
    std::string tunnelRefusal_;
    net::Socket listener_ = net::kNoSocket;
    int port_ = 0;
    bool stopping_ = false;  // under mutex_
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::condition_variable recorded_;
    std::vector<std::string> requests_;
    std::vector<std::string> tunnelled_;
    std::vector<net::Socket> sockets_;
    std::vector<std::thread> workers_;
};

}  // namespace seo::test
